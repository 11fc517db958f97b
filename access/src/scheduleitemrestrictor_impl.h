// Private parts of CxScheduleItemRestrictor shared by its two sources.
#pragma once

#include <vector>

#include "access/scheduleitemrestrictor.h"
#include "kbu/oustring.h"
#include "obx/beans.h"
#include "obx/sequence.h"

struct CxScheduleItemRestrictor::Rights {
  unsigned short nPublic = 3;
  unsigned short nConfidential = 3;
  unsigned short nPrivate = 3;
  bool bFull = false;
  bool bSuperAdministrator = false;
  bool bMayRemoveForeignItems = false;
};

// One delivery to hand to a send protocol once the write succeeded.
struct CxScheduleItemRestrictor::Send {
  kbu::OUString aUrl;  // the receiver, its port cut when it names this server
  kbu::OUString aContainerType;
  int16_t nKind = 0;
  kbu::OUString aUid;
  Sequence<PropertyValue> aValues;
};

// A write of this thread bracketed by BeginWrite and EndWrite.
struct CxScheduleItemRestrictor::WriteContext {
  const CxScheduleItemRestrictor* pRestrictor;
  const CxContainerObject* pRecord;  // null: a creation, whatever record it makes
  short nMode;
  std::vector<Send> aSends;
  WriteContext* pOuter;
};
