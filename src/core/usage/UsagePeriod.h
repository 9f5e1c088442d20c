#pragma once

// The periods and kinds of `Total`; their numbers are the codes theme data items and data caps use.
enum class TPeriod {
    ThisHour = 0,
    Today = 1,
    ThisWeek = 2,
    ThisMonth = 3,
    ThisYear = 4,
    AllRecords = 5
};
enum class TKind { In = 0, Out = 1, Both = 2 };
