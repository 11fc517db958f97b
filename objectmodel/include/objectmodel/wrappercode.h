// The companion wrapper module of the component model, which a data view
// fetched over a remote bridge needs, loaded once per process.
//
// Thread safety: both functions may be called from any thread.
#pragma once

#include "kbu/oustring.h"

// Makes sure the companion wrapper module is loaded. Reports nothing: when it
// cannot be loaded (or no file is configured) the caller goes on without it,
// and the next call tries again. A loaded module stays for the process.
void CxLoadWrapperCode();

// The installation's file name of the companion module (an absolute path);
// empty, the default, configures none.
void CxSetWrapperCodeFileName(const kbu::OUString& fileName);
