// Kestrix's life: it registers in the STATUS registry as "KSX" when it starts, so that other
// programs find it running, looks at the transfers and texts now and then, and unregisters when it
// closes.
#pragma once

#include <chrono>

#include "kestrix/kestrix.h"

namespace kestrix {

// How often the front ends look at the transfers and texts again.
inline constexpr std::chrono::milliseconds kLookInterval{500};

void StartKestrix(Kestrix& kestrix);
void LookAgain(Kestrix& kestrix);
// Shows a page; the Organizer reads the collection again, which the search window may have
// changed meanwhile.
void OpenPage(Kestrix& kestrix, Page page);
void CloseKestrix(Kestrix& kestrix);

}  // namespace kestrix
