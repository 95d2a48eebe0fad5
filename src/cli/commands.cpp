/*
 * Holds the table of commands the program knows. Each entry gives the name main() matches against
 * the first argument, the usage and summary that usage() prints, and the function that runs it
 * with the remaining arguments. The run functions are declared here so the table can name them.
 */
#include "cli.h"

namespace cli {

int runInit(const QStringList &args);
int runUpgrade(const QStringList &args);
int runDeductions(const QStringList &args);
int runJudge(const QStringList &args);
int runPersonnel(const QStringList &args);
int runPlan(const QStringList &args);
int runExplain(const QStringList &args);
int runPdks(const QStringList &args);
int runReport(const QStringList &args);

// Built once on the first call and returned by reference afterwards; its order is the order in
// which usage() lists the commands.
const QList<Command> &commands()
{
    static const QList<Command> list = {
        {"init", "", "create the database and every table at the current schema", runInit},
        {"upgrade", "", "check the schema version and upgrade it, with a backup, as the management program does",
         runUpgrade},
        {"deductions", "--from yyyy-mm-dd --to yyyy-mm-dd [--ids 4,7,12]",
         "compute the deductions of the period for the cards listed (all when none), as the reports do", runDeductions},
        {"report",
         "detailed|general|entries|personnel --from yyyy-mm-dd --to yyyy-mm-dd [--ids 4,7,12] [--limit N] [--all-rows] "
         "[--out FILE]",
         "a report of the management program: its rows as tab-separated lines, or FILE (.xlsx, .pdf, .csv, .html)",
         runReport},
        {"judge", "CARD TERMINAL [--at \"yyyy-mm-dd hh:mm:ss\"] [--panel]",
         "judge and record one pass as the management program does (as the control panel does with --panel)", runJudge},
        {"explain", "CARD TERMINAL [--at \"yyyy-mm-dd hh:mm:ss\"] [--panel]",
         "judge one pass as judge does, writing nothing, and say why: person, group, plan, window, use, break, door",
         runExplain},
        {"plan", "generate --group ID --from yyyy-mm-dd --to yyyy-mm-dd [--week MON,TUE,WED,THU,FRI,SAT,SUN]",
         "fill a group's calendar plan from a weekly pattern of day-type ids (an empty field for none)", runPlan},
        {"pdks", "transfer --from yyyy-mm-dd --to yyyy-mm-dd [--ids 4,7,12] | sync",
         "write the period's deductions of the cards listed (all when none) to payroll as advances, as the transfer "
         "window does; or take over the payroll cards this system lacks",
         runPdks},
        {"personnel", "archive|restore|purge ID | group ID GROUP",
         "move a card with its records to the archive, back from it, or out of it for good; or put it in another "
         "group from today on",
         runPersonnel},
    };
    return list;
}

} // namespace cli
