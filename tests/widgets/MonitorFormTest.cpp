/*
 * Drives the serial and NDU monitor windows through their public calls and named child controls,
 * then reads the results back from the models, the copied selection and the saved trace file. Each
 * test gets a fresh serial monitor from SetUp. Logged data waits in the model until Flush moves it
 * into rows, so every check of rowCount or a cell follows a Flush. The password tests feed
 * PasswordFrame and PasswordNdu, whole or cut in two, and expect the password bytes never to show,
 * whichever way text leaves the window.
 */
#include "MonitorTestSupport.h"
#include "widgets/NduMonitorForm.h"
#include "widgets/NduMonitorModel.h"
#include "widgets/SerialMonitorForm.h"
#include "widgets/SerialMonitorModel.h"

#include <QCheckBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

using MonitorTestSupport::Bytes;
using MonitorTestSupport::PasswordFrame;
using MonitorTestSupport::PasswordNdu;

class MonitorFormTest : public ::testing::Test
{
protected:
    // Widgets need a QApplication; EnsureApplication creates one only when none exists yet.
    static void SetUpTestSuite() { MonitorTestSupport::EnsureApplication(); }

    void SetUp() override { serial = new TSerialMonitorForm; }
    // serial is a QPointer, so after a test has closed the window and it has deleted itself,
    // data() is null and this delete does nothing.
    void TearDown() override { delete serial.data(); }

    void log(int direction, const Bytes &bytes) { serial->LogData(direction, bytes); }
    QString cell(int row, int column) const { return serial->model()->index(row, column).data().toString(); }
    // Finds the control by its object name, returning null when no child has that name.
    template<class T> T *control(const char *name) const { return serial->template findChild<T *>(name); }

    // Everything the window could show, copy or save.
    QString everything() const
    {
        // Flush first so rows still waiting in the batch count too; selecting all then gives what
        // a copy would take, and each row's hint adds the tooltip text.
        serial->model()->Flush();
        serial->list()->selectAll();
        QString text = serial->SelectedText();
        for (int row = 0; row < serial->model()->rowCount(); ++row)
            text += serial->model()->RowHint(row);
        return text;
    }

    QPointer<TSerialMonitorForm> serial;
};

TEST_F(MonitorFormTest, SerialMonitorStartsWithTheDocumentedControls)
{
    EXPECT_EQ(serial->windowTitle(), "Serial Monitor");
    EXPECT_TRUE(control<QCheckBox>("chkFollow")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkOmitNewData")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("chkStayOnTop")->isChecked());
    // The checked box and the window flag agree from the start, and unchecking the box below must
    // clear the flag.
    EXPECT_TRUE(serial->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(control<QSpinBox>("seMaxLines")->value(), 5000);
    EXPECT_EQ(control<QSpinBox>("seMaxLines")->maximum(), 100000);
    EXPECT_EQ(serial->model()->MaxLines(), 5000);
    control<QCheckBox>("chkStayOnTop")->setChecked(false);
    EXPECT_FALSE(serial->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(MonitorFormTest, FollowOffStopsTrimming)
{
    control<QSpinBox>("seMaxLines")->setValue(50);
    // With Follow off, the line limit is disabled and rows are not trimmed, so all 80 rows stay
    // although the limit is 50.
    control<QCheckBox>("chkFollow")->setChecked(false);
    EXPECT_FALSE(control<QSpinBox>("seMaxLines")->isEnabled());
    for (int i = 0; i < 80; ++i)
        log(1, {0x41});
    serial->model()->Flush();
    EXPECT_EQ(serial->model()->rowCount(), 80);
    // Trimming resumes with the next logged row: the 81 rows are cut to the limit of 50.
    control<QCheckBox>("chkFollow")->setChecked(true);
    log(1, {0x42});
    serial->model()->Flush();
    EXPECT_EQ(serial->model()->rowCount(), 50);
}

TEST_F(MonitorFormTest, OmitNewDataDropsRowsButKeepsMasking)
{
    // The frame is cut inside the password, so masking has to carry over from one LogData call to
    // the next.
    const Bytes head(PasswordFrame.begin(), PasswordFrame.begin() + 7);
    const Bytes tail(PasswordFrame.begin() + 7, PasswordFrame.end());
    control<QCheckBox>("chkOmitNewData")->setChecked(true);
    log(0, head);
    // Comments are dropped as well while new data is omitted, which leaves a single row at the
    // end.
    serial->LogComment("dropped");
    control<QCheckBox>("chkOmitNewData")->setChecked(false);
    log(0, tail);
    serial->model()->Flush();
    ASSERT_EQ(serial->model()->rowCount(), 1);
    // 10 10 73 73 00 10 1E 12: the rest of the password, whose mask went
    // with the omitted head, and the checksum.
    EXPECT_EQ(cell(0, TSerialMonitorModel::HexColumn), "00 10 1E 2A ");
}

TEST_F(MonitorFormTest, SerialMonitorMasksThePasswordInRowsCopiesAndTheSavedTrace)
{
    log(0, {0x05, 0x32});
    log(1, {0x06});
    // Cut after eight bytes, the frame arrives in two calls and gives two rows, rows 2 and 3 after
    // the two plain rows above.
    const Bytes head(PasswordFrame.begin(), PasswordFrame.begin() + 8);
    const Bytes tail(PasswordFrame.begin() + 8, PasswordFrame.end());
    log(0, head);
    log(0, tail);
    serial->model()->Flush();
    ASSERT_EQ(serial->model()->rowCount(), 4);
    // The length field and the password show as masks of fixed widths; the
    // password's eight go with its first byte.
    EXPECT_EQ(cell(2, TSerialMonitorModel::HexColumn), "00 20 25 2A 2A 2A 2A 2A 2A 2A 2A 2A 2A ");
    EXPECT_EQ(cell(3, TSerialMonitorModel::HexColumn), "00 10 1E 2A ");
    EXPECT_EQ(cell(2, TSerialMonitorModel::AsciiColumn), ". %**********");
    // The count is of the bytes shown, masks included, not of the eight received.
    EXPECT_EQ(cell(2, TSerialMonitorModel::CountColumn), "13");

    const QString shown = everything();
    EXPECT_FALSE(shown.contains("pa")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("70 61")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("73 73"));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // SaveTrace writes SerialTrace.txt into the given folder, one line per row, in the same layout
    // as RowText.
    serial->SaveTrace(folder.path());
    QFile trace(folder.filePath("SerialTrace.txt"));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QByteArray saved = trace.readAll();
    EXPECT_EQ(saved.count('\n'), 4);
    EXPECT_TRUE(
        saved.contains("Hex / Comment: 00 20 25 2A 2A 2A 2A 2A 2A 2A 2A 2A 2A    => Ascii: . %**********"));
    EXPECT_FALSE(saved.contains("pa"));
    EXPECT_FALSE(saved.contains("70 61"));
}

TEST_F(MonitorFormTest, SerialMonitorMasksTelnetTrafficByTheLengthField)
{
    // Unframed: the NDUs come straight on the wire, as over Telnet, and the masker has to find the
    // password request by its header and length field.
    serial->SetLineFraming(TLineSecretMasker::Framing::Unframed);
    const Bytes other {0x20, 0x01, 0x02, 0x00, 0x41, 0x07};
    Bytes stream = other;
    // The other NDU and the first six bytes of the password request arrive in one chunk, so the
    // masker has to find where the first NDU ends from its length field and carry the cut into the
    // next call.
    stream.insert(stream.end(), PasswordNdu.begin(), PasswordNdu.begin() + 6);
    log(0, stream);
    log(0, Bytes(PasswordNdu.begin() + 6, PasswordNdu.end()));
    serial->model()->Flush();
    ASSERT_EQ(serial->model()->rowCount(), 2);
    EXPECT_EQ(cell(0, TSerialMonitorModel::HexColumn),
              "20 01 02 00 41 07 20 25 2A 2A 2A 2A 2A 2A 2A 2A 2A 2A ");
    // The byte from the second call gets a row of its own and stays as it is.
    EXPECT_EQ(cell(1, TSerialMonitorModel::HexColumn), "00 ");
    EXPECT_FALSE(everything().contains("pa"));
}

TEST_F(MonitorFormTest, UntoldMonitorLooksForPasswordsInBothFramings)
{
    // A serial line ...
    log(0, {0x05, 0x32});
    // Told nothing, the default monitor still masks a framed password; the frame bytes after the
    // password stay unmasked.
    log(0, PasswordFrame);
    serial->model()->Flush();
    ASSERT_EQ(serial->model()->rowCount(), 2);
    EXPECT_EQ(cell(1, TSerialMonitorModel::HexColumn), "00 20 25 2A 2A 2A 2A 2A 2A 2A 2A 2A 2A 00 10 1E 2A ");
    // ... and a Telnet connection, the monitor not told which.
    auto *telnet = new TSerialMonitorForm;
    telnet->LogData(0, PasswordNdu);
    telnet->model()->Flush();
    ASSERT_EQ(telnet->model()->rowCount(), 1);
    EXPECT_EQ(telnet->model()->index(0, TSerialMonitorModel::HexColumn).data().toString(),
              "20 25 2A 2A 2A 2A 2A 2A 2A 2A 2A 2A 00 ");
    delete telnet;
}

TEST_F(MonitorFormTest, CopyAndClear)
{
    // Row 0 is the data row and row 1 the comment, so selectRow(1) copies the comment line.
    log(1, {0x41, 0x0D, 0x00});
    serial->LogComment("Port opened");
    serial->model()->Flush();
    serial->list()->selectRow(1);
    EXPECT_TRUE(serial->SelectedText().startsWith("CT  Time: "));
    EXPECT_TRUE(serial->SelectedText().endsWith(" => Port opened"));
    serial->list()->selectAll();
    // Two selected rows give one newline: lines are joined, with none after the last.
    EXPECT_EQ(serial->SelectedText().count('\n'), 1);
    control<QPushButton>("bbtnClear")->click();
    EXPECT_EQ(serial->model()->rowCount(), 0);
}

TEST_F(MonitorFormTest, LogDataFromAnotherThreadArrivesInOrder)
{
    // LogData is called from a plain std::thread, and the rows have to reach the model in the
    // order they were logged.
    std::thread linkThread([this] {
        for (std::uint8_t i = 0; i < 20; ++i)
            log(0, {i});
    });
    linkThread.join();
    // The thread has ended, but its rows may still be queued for this thread; each round delivers
    // posted events and flushes, for at most 100 rounds.
    for (int round = 0; round < 100 && serial->model()->rowCount() < 20; ++round) {
        QCoreApplication::processEvents();
        serial->model()->Flush();
    }
    ASSERT_EQ(serial->model()->rowCount(), 20);
    for (int row = 0; row < 20; ++row)
        EXPECT_EQ(cell(row, TSerialMonitorModel::HexColumn),
                  TSerialMonitorModel::HexText(Bytes {std::uint8_t(row)}));
}

TEST_F(MonitorFormTest, NduMonitorMasksThePassword)
{
    auto *ndu = new TNduMonitorForm;
    EXPECT_EQ(ndu->windowTitle(), "NDU Monitor");
    // PasswordNdu shows as PasswordNduMasked: eight asterisks and the terminator, so the length
    // field reads 9.
    ndu->LogNdu("TX", PasswordNdu);
    // A received NDU with one data byte, which stays unmasked.
    ndu->LogNdu("RX", Bytes {0x20, 0x23, 0x01, 0x00, 0x01});
    ndu->model()->Flush();
    ASSERT_EQ(ndu->model()->rowCount(), 2);
    EXPECT_EQ(ndu->model()->index(0, TNduMonitorModel::HexColumn).data().toString(),
              "Header: 20 25  Data: 2A 2A 2A 2A 2A 2A 2A 2A 00 Length (dec): 9");
    EXPECT_EQ(ndu->model()->index(0, TNduMonitorModel::AsciiColumn).data().toString(), "******** [0x00] ");
    EXPECT_EQ(ndu->model()->index(1, TNduMonitorModel::HexColumn).data().toString(),
              "Header: 20 23  Data: 01 Length (dec): 1");
    delete ndu;
}

TEST_F(MonitorFormTest, ColumnsFitTheirContentAndTheLastTwoShareTheRest)
{
    log(0, Bytes {0x41, 0x42});
    serial->model()->Flush();
    // A fixed size makes the free space that columns 3 and 4 share predictable.
    serial->resize(800, 300);
    serial->show();
    QTableView *list = serial->list();
    const QFontMetrics metrics = list->fontMetrics();
    for (const int column : {TSerialMonitorModel::InfoColumn, TSerialMonitorModel::TimeColumn,
                             TSerialMonitorModel::CountColumn}) {
        SCOPED_TRACE(column);
        EXPECT_GT(list->columnWidth(column), metrics.horizontalAdvance(cell(0, column)));
    }
    // free is what the first three columns leave of the viewport; with 500 pixels free, column 3
    // gets 500 * 70 / 100 - 2 = 348 and column 4 gets 148.
    const int free
        = list->viewport()->width() - list->columnWidth(0) - list->columnWidth(1) - list->columnWidth(2);
    EXPECT_EQ(list->columnWidth(3), free * 70 / 100 - 2);
    EXPECT_EQ(list->columnWidth(4), free * 30 / 100 - 2);
    serial->close();
    // Closing only schedules the deletion; delivering the deferred delete events destroys the form
    // now, which the QPointer then shows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(serial.isNull()) << "the monitor destroys itself when closed";
}

TEST_F(MonitorFormTest, NduMonitorTimeColumnIsNotCut)
{
    auto *ndu = new TNduMonitorForm;
    ndu->LogNdu("RX", Bytes {0x20, 0x23, 0x01, 0x00, 0x01});
    ndu->model()->Flush();
    // Widths are read after the form is shown, as in the test above.
    ndu->show();
    QTableView *list = ndu->list();
    const QFontMetrics metrics = list->fontMetrics();
    for (const int column : {TNduMonitorModel::DevColumn, TNduMonitorModel::TimeColumn}) {
        SCOPED_TRACE(column);
        const QString text = ndu->model()->index(0, column).data().toString();
        EXPECT_GT(list->columnWidth(column), metrics.horizontalAdvance(text));
    }
    // Whatever the digits, a time stamp fits.
    EXPECT_GT(list->columnWidth(TNduMonitorModel::TimeColumn), metrics.horizontalAdvance("88:88:88:888888"));
    delete ndu;
}

} // namespace
