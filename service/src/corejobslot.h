// The per-thread slot that holds, in each core worker thread, the worker's
// own thread object (null in every other thread).
#pragma once

#include "pyx/threaddata.h"

pyx::OThreadData& CxCoreWorkerSlot();
