#pragma once

class g_frmVideoConverter;

// Watches a converter window: when one of its runs ends while no window of
// the program is active (the user works elsewhere), a desktop notice says
// how many items were converted and failed, with the action "Open
// destination folder" (the desktop shell opens the run's destination).
// A run already going when the watch begins counts. Watching the same
// converter twice watches it once.
void NotifyWhenRunEnds(g_frmVideoConverter *converter);
