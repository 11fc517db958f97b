// Installs the delivery layer's implementations of the narrow interfaces
// that lower layers declare (at present the calendar URLs of
// datamodel/calendarurls.h).
//
// The host calls CxInstallDeliveryHooks once at start-up, before any record
// is loaded; tests of the layers above call it in their set-up. It is not run
// by a static initialiser, since the linker may drop an unreferenced object of
// a static library. Calling it again installs the same objects again.
//
// Thread safety: may be called from any thread; the installed objects live
// until the process ends.
#pragma once

void CxInstallDeliveryHooks();
