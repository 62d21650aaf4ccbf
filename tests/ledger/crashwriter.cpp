// Records synthetic files 1 to N into a ledger and kills itself with SIGKILL after row R of file
// K, inside that file's transaction: a writer that dies midway.
//   ledger_crashwriter LEDGER N K R
#include "ledger/ledger.h"
#include "syntheticrecord.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fputs("usage: ledger_crashwriter LEDGER N K R\n", stderr);
        return 2;
    }
    const int files = std::atoi(argv[2]);
    const int killedFile = std::atoi(argv[3]);
    const int killedRow = std::atoi(argv[4]);
    auto ledger = korvane::ledger::Ledger::open(argv[1]);
    int file = 0;
    int row = 0;
    ledger->setRowProbe([&] {
        if (file == killedFile && ++row == killedRow)
            std::raise(SIGKILL);
    });
    for (file = 1; file <= files; ++file)
        ledger->record(korvane::testsupport::syntheticRecord(file));
    return 0;
}
