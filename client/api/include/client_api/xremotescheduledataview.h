// XRemoteScheduleDataView: one session of the calendar engine, reached by
// clients, the module's own senders and alarm code, and other servers. Its 21
// operations, in this order (the index invokeMethod takes):
//
//    0 login                 8 unlock                16 query
//    1 loginByUid            9 tryToLockContainer    17 removeRecurrence
//    2 reflectType          10 unlockContainer       18 clone
//    3 setTimeZone          11 getContainerAccessMode 19 getOptions
//    4 getTimeZone          12 updateContainer       20 setOptions
//    5 convertFromTimeZone  13 createFromTemplate
//    6 convertToTimeZone    14 createQuery
//    7 tryToLock            15 releaseQuery
//
// A container name is an access path, "." and a container type
// ("Recurring.Client.Rights.Events"); the owner is a resource uid, or for
// "BusyRanges" a calendar URL. All parameters are inputs except the list of
// reflectType, to which the descriptions are appended. Failures that reach the
// caller are AccessDeniedException and ContainerNotExistsException
// (client_api/exceptions.h), as each implementation documents.
#pragma once

#include "client_api/structures.h"
#include "client_api/xquerylistener.h"
#include "obx/beans.h"
#include "obx/datetime.h"

class XRemoteScheduleDataView : public XInterface {
  OBX_INTERFACE(XRemoteScheduleDataView, XInterface)
  virtual void login(const kbu::OUString& loginName, const kbu::OUString& password) = 0;
  virtual void loginByUid(const kbu::OUString& resourceUid, const kbu::OUString& password) = 0;
  virtual void reflectType(const kbu::OUString& container, const kbu::OUString& owner,
                           CxMappedPropertyList<CxPropertyInfo>& descriptions) = 0;
  virtual void setTimeZone(const kbu::OUString& zoneUid) = 0;
  virtual kbu::OUString getTimeZone() = 0;
  virtual DateTime convertFromTimeZone(const kbu::OUString& zoneUid, const DateTime& value) = 0;
  virtual DateTime convertToTimeZone(const kbu::OUString& zoneUid, const DateTime& value) = 0;
  virtual unsigned char tryToLock(const kbu::OUString& container, const kbu::OUString& owner,
                                  const kbu::OUString& recordUid) = 0;
  virtual void unlock(const kbu::OUString& container, const kbu::OUString& owner, const kbu::OUString& recordUid) = 0;
  virtual unsigned char tryToLockContainer(const kbu::OUString& container, const kbu::OUString& owner) = 0;
  virtual void unlockContainer(const kbu::OUString& container, const kbu::OUString& owner) = 0;
  virtual unsigned short getContainerAccessMode(const kbu::OUString& container, const kbu::OUString& owner) = 0;
  virtual void updateContainer(const kbu::OUString& container, const kbu::OUString& owner,
                               const CxMappedPropertyList<CxPropertySetUpdate>& updates) = 0;
  virtual void createFromTemplate(const kbu::OUString& container, const kbu::OUString& owner,
                                  const kbu::OUString& templateContainer, const kbu::OUString& templateOwner,
                                  const kbu::OUString& templateUid, const CxPropertyValueList& values) = 0;
  virtual void createQuery(const kbu::OUString& queryId, const kbu::OUString& container, const kbu::OUString& owner,
                           const CxPropertySetQuery& query, const CxPropertyNameList& names,
                           const XQueryListenerRef& listener) = 0;
  virtual void releaseQuery(const kbu::OUString& queryId) = 0;
  virtual CxMappedPropertyList<CxPropertySetUpdate> query(const kbu::OUString& container, const kbu::OUString& owner,
                                                          const CxPropertySetQuery& query,
                                                          const CxPropertyNameList& names) = 0;
  virtual void removeRecurrence(const kbu::OUString& container, const kbu::OUString& owner,
                                const kbu::OUString& occurrenceUid, const kbu::OUString& newUid) = 0;
  // Empty when no clone could be made.
  virtual obx::TRef<XRemoteScheduleDataView> clone() = 0;
  virtual Sequence<PropertyValue> getOptions() = 0;
  virtual void setOptions(const Sequence<PropertyValue>& options) = 0;
};
OBX_INTERFACE_REF(XRemoteScheduleDataView)
