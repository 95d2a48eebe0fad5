#include "cli.h"

namespace cli {

int runInit(const QStringList &args);
int runUpgrade(const QStringList &args);

const QList<Command> &commands()
{
    static const QList<Command> list = {
        {"init", "", "create the database and every table at the current schema", runInit},
        {"upgrade", "", "check the schema version and upgrade it, with a backup, as the management program does",
         runUpgrade},
    };
    return list;
}

} // namespace cli
