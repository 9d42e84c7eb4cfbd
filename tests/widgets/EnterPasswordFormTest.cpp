/*
 * Checks TEnterPasswordForm as a non-blocking prompt over a shown parent. Prompt() opens it
 * window-modal and returns at once. OK emits passwordEntered with the typed text as bytes, while
 * Close, Escape and the close box each emit dismissed instead. Every way out empties the field,
 * Withdraw() hides it with no signal, and a prompt that follows an earlier one shows the refusal
 * label. Text is typed one key event per character so that non-ASCII input reaches the field as
 * typing would.
 */
#include "widgets/EnterPasswordForm.h"
#include "ModalDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class EnterPasswordFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.resize(400, 300);
        // The parent is shown first so the window-modal form has a window to block.
        parent.show();
        form = new TEnterPasswordForm(&parent);
        field = Child<QLineEdit>(form, "ledtPassword");
        notAccepted = Child<QLabel>(form, "lblPasswordNotAccepted");
    }

    // Opens the form, asserts it is visible and types the text into the password field.
    void PromptAndType(const QString &text)
    {
        form->Prompt();
        ASSERT_TRUE(form->isVisible());
        // Typed key by key; keyClicks() knows only ASCII.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    QWidget parent;
    TEnterPasswordForm *form = nullptr; // owned by parent
    QLineEdit *field = nullptr;
    QLabel *notAccepted = nullptr;
};

TEST_F(EnterPasswordFormTest, LooksAsSpecifiedBeforeTheFirstAnswer)
{
    EXPECT_EQ(form->windowTitle(), "Password");
    EXPECT_EQ(Child<QLabel>(form, "lblPassword")->text(), "Password:");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->maxLength(), TEnterPasswordForm::MaxPasswordLength);
    EXPECT_EQ(notAccepted->text(), "Incorrect Password!");
    EXPECT_TRUE(Child<QPushButton>(form, "bbtnOk")->isDefault());
    EXPECT_EQ(Child<QPushButton>(form, "bbtnOk")->text(), "OK");
    EXPECT_EQ(Child<QPushButton>(form, "bbtnClose")->text(), "&Close");

    form->Prompt();
    EXPECT_TRUE(form->isVisible());
    // Before any answer the refusal label is hidden.
    EXPECT_TRUE(notAccepted->isHidden());
    // Prompt() returned with the dialog open: no loop of its own.
    EXPECT_EQ(form->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    // The form must be the active window with focus in the field, so typing goes straight into it.
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(EnterPasswordFormTest, OkHandsThePasswordOverAndEmptiesTheField)
{
    QSignalSpy entered(form, &TEnterPasswordForm::passwordEntered);
    QSignalSpy dismissed(form, &TEnterPasswordForm::dismissed);
    PromptAndType("secret");
    // Return presses the default button.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(entered.count(), 1);
    // The signal carries bytes, not a QString.
    EXPECT_EQ(entered.at(0).at(0).toByteArray(), QByteArray("secret"));
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    // No undo history is left, so the typed password cannot be brought back into the field.
    EXPECT_FALSE(field->isUndoAvailable());

    // Refused: the next prompt says so, centred, with an empty field.
    form->Prompt();
    // A prompt that follows an OK shows the refusal label, centred to within a pixel.
    EXPECT_TRUE(notAccepted->isVisible());
    EXPECT_NEAR(notAccepted->geometry().center().x(), form->width() / 2, 1);
    EXPECT_TRUE(field->text().isEmpty());
    QTest::keyClicks(field, "halvo");
    Child<QPushButton>(form, "bbtnOk")->click();
    ASSERT_EQ(entered.count(), 2);
    EXPECT_EQ(entered.at(1).at(0).toByteArray(), QByteArray("halvo"));
}

TEST_F(EnterPasswordFormTest, EveryOtherWayOutSendsNothing)
{
    QSignalSpy entered(form, &TEnterPasswordForm::passwordEntered);
    QSignalSpy dismissed(form, &TEnterPasswordForm::dismissed);
    const std::vector<std::pair<const char *, std::function<void()>>> ways {
        {"Close button", [this] { Child<QPushButton>(form, "bbtnClose")->click(); }},
        {"Escape", [this] { QTest::keyClick(field, Qt::Key_Escape); }},
        {"close box", [this] { form->close(); }},
    };
    // Each way out is tried after typing, and each must leave the field empty and emit nothing on
    // passwordEntered.
    for (const auto &[name, leave] : ways) {
        PromptAndType("typed");
        leave();
        EXPECT_FALSE(form->isVisible()) << name;
        EXPECT_EQ(entered.count(), 0) << name;
        EXPECT_TRUE(field->text().isEmpty()) << name;
    }
    // dismissed fired once for each of the three ways.
    EXPECT_EQ(dismissed.count(), int(ways.size()));
    // The later prompts in the loop followed earlier ones, so the refusal label is left set to
    // show.
    EXPECT_TRUE(notAccepted->isVisibleTo(form));

    // Taken away by the caller: no answer at all.
    PromptAndType("typed");
    // Withdraw() hides and empties the form but emits neither signal.
    form->Withdraw();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(dismissed.count(), int(ways.size()));
    EXPECT_EQ(entered.count(), 0);
}

TEST_F(EnterPasswordFormTest, APromptWhileOpenStartsAfresh)
{
    QSignalSpy entered(form, &TEnterPasswordForm::passwordEntered);
    PromptAndType("half");
    // A second Prompt() while open keeps the form up but drops the half-typed text.
    form->Prompt();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(entered.count(), 0);
}

TEST_F(EnterPasswordFormTest, SendsAtMostTwentyEightBitCharacters)
{
    QSignalSpy entered(form, &TEnterPasswordForm::passwordEntered);
    // Twenty-six letters are cut to the first twenty. Characters inside Latin-1 each become their
    // single byte. A character outside it, such as the euro sign, is left out entirely.
    const struct
    {
        QString typed;
        QByteArray sent;
    } cases[] = {
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},
        {QString::fromUtf8("pa\u00DF w\u00F6rd"), QByteArray("pa\xDF w\xF6rd")},
        // A character the request cannot carry is not taken.
        {QString::fromUtf8("ab\u20ACcd"), "abcd"},
    };
    for (const auto &c : cases) {
        PromptAndType(c.typed);
        Child<QPushButton>(form, "bbtnOk")->click();
        ASSERT_FALSE(entered.isEmpty());
        // takeLast() empties the spy each round, so the isEmpty check before it proves this round
        // emitted.
        EXPECT_EQ(entered.takeLast().at(0).toByteArray(), c.sent) << c.typed.toStdString();
    }
}

} // namespace
