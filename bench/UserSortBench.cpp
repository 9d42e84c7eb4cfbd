// Sorting the largest user table (4,095 registered users) by each grid
// column, as a header click does: the table ranks its entries and the model
// reorders its rows. Prints each column's median time (the machine's other
// work only ever adds) and its ratio to the 20 ms a click may take without
// the grid feeling slow.
#include "data/RegistrationData.h"
#include "data/RegistrationModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double TargetMs = 20.0;
constexpr int Repeats = 9;

// Users as an installation has them: mixed line types, repeating names and
// texts, numbers not in PPID order.
void Fill(TRegistrationData &table)
{
    for (int ppid = 1; ppid <= TRegistrationData::MaxPpid; ++ppid) {
        TRegistrationEntry entry;
        TUserRecord &user = entry.User;
        user.Ppid = std::uint16_t(ppid);
        user.ErrorCode = 0;
        const int scrambled = (ppid * 2654435761u) % 100000;
        user.Ipei = "00077 " + std::to_string(1000000 + scrambled);
        user.LocalNumber = std::to_string(2000 + scrambled % 8000);
        user.Name = "User " + std::to_string(scrambled % 977);
        user.StandbyText = "Floor " + std::to_string(ppid % 12);
        user.PresentationText = std::string(1, char('A' + ppid % 26));
        user.AccessCode = std::to_string(ppid % 10000);
        user.LineType = "ADS"[ppid % 3];
        user.Shelf = std::uint8_t(1 + ppid % 8);
        user.Card = std::uint8_t(1 + ppid / 8 % 8);
        user.Lid = std::uint8_t(ppid % 16);
        user.PpPartNumber = "PN-86" + std::to_string(ppid % 7);
        user.PpPcs = std::to_string(ppid % 5);
        user.ServiceStatus = ppid % 4 ? "In service" : "Out of service";
        user.PbxConnection = "pbx" + std::to_string(ppid % 3);
        user.SipStatus = ppid % 2 ? "Registered" : "";
        entry.Gain.Ppid = std::uint16_t(ppid);
        entry.Gain.TxGain = std::int8_t(ppid % 25 - 12);
        entry.Gain.RxGain = std::int8_t(12 - ppid % 25);
        table.SetEntry(ppid, entry);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TRegistrationData table;
    Fill(table);
    TRegistrationModel model(table);
    model.Refresh();
    std::printf("sorting %d users by each column, median of %d (target %.0f ms):\n", model.rowCount(),
                Repeats, TargetMs);
    double worst = 0;
    for (int column = 0; column < TRegistrationModel::ColumnCount; ++column) {
        std::vector<double> times;
        for (int i = 0; i < Repeats; ++i) {
            QElapsedTimer timer;
            timer.start();
            model.SortByColumn(column, i % 2 == 0);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::nth_element(times.begin(), times.begin() + Repeats / 2, times.end());
        const double ms = times[Repeats / 2];
        worst = std::max(worst, ms);
        std::printf("  %-22s %7.2f ms  %5.2f of target\n",
                    qPrintable(TRegistrationModel::HeaderTexts().at(column)), ms, ms / TargetMs);
    }
    std::printf("slowest column: %.2f ms, %.2f of target\n", worst, worst / TargetMs);
    return 0;
}
