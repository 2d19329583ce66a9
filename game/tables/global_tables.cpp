/*
 * Holds the one shared set of tables, created on first use.
 */
#include "game/tables/global_tables.h"

namespace VDR {

CGlobalTables& GlobalTables()
{
    static CGlobalTables tables;
    return tables;
}

} // namespace VDR
