#pragma once

// With TZ unset, every local-time conversion of the C library looks at /etc/localtime again
// (a stat each time, several times a second here). Naming the zone once makes it read the zone
// file once. The zone is the one /etc/localtime names, so the clock shows what it showed.
void FixTimeZone();
