// CxContainerObject: the base class of every stored record. Its two
// properties, "Uid" and "LastModified", are accessors 0 and 1 of every record
// class. The record number and the lock and removed flags live in memory only
// and are kept by the record container.
#pragma once

#include <cstdint>

#include "kbu/oustring.h"
#include "objectmodel/objectclass.h"
#include "tools/datetime.h"

class CxContainerObject : public CxObject {
  CX_OBJECT_CLASS(CxContainerObject, CxObject)
  CxContainerObject() = default;
  // Copies the properties, the record number and the removed flag; the lock
  // flag belongs to the record the container holds and is never copied.
  CxContainerObject(const CxContainerObject& other)
      : CxObject(other),
        aUid(other.aUid),
        aLastModified(other.aLastModified),
        nRecordNumber(other.nRecordNumber),
        bRemoved(other.bRemoved) {}
  CxContainerObject& operator=(const CxContainerObject& other) {
    CxObject::operator=(other);
    aUid = other.aUid;
    aLastModified = other.aLastModified;
    nRecordNumber = other.nRecordNumber;
    bRemoved = other.bRemoved;
    return *this;
  }

  kbu::OUString aUid;      // "Uid"
  DateTime aLastModified;  // "LastModified" (UTC)

  // The decimal name of the record's store stream; -1 while in no container.
  int32_t nRecordNumber = -1;
  unsigned char bLocked = 0;   // a data view holds the record lock (see CxObjectContainer)
  unsigned char bRemoved = 0;  // removed, still kept in memory
};
