// Interfaces the module declares with their keys and reflections but neither
// implements nor calls. Their operations are given only by their number of
// arguments and kind of result; the names and argument types here are ours.
#pragma once

#include "client_api/xremotescheduledataview.h"

class XSynchronizeCallback : public XInterface {
  OBX_INTERFACE(XSynchronizeCallback, XInterface)
  virtual int16_t synchronize(kbu::OUString& source, kbu::OUString& target, Sequence<PropertyValue>& values,
                              int16_t mode) = 0;
};
OBX_INTERFACE_REF(XSynchronizeCallback)

// Its 21 inherited operations come first; then its own three.
class XScheduleDataView : public XRemoteScheduleDataView {
  OBX_INTERFACE(XScheduleDataView, XRemoteScheduleDataView)
  virtual void setSynchronizeCallback(const XSynchronizeCallbackRef& callback) = 0;
  virtual void synchronize() = 0;
  virtual unsigned char isSynchronizing() = 0;
};
OBX_INTERFACE_REF(XScheduleDataView)

class XRemoteScheduleDataViewManager : public XInterface {
  OBX_INTERFACE(XRemoteScheduleDataViewManager, XInterface)
  virtual XRemoteScheduleDataViewRef getDataView(const kbu::OUString& name) = 0;
};
OBX_INTERFACE_REF(XRemoteScheduleDataViewManager)

class XPilotConfigDialog : public XInterface {
  OBX_INTERFACE(XPilotConfigDialog, XInterface)
  virtual unsigned char execute(const kbu::OUString& user, const kbu::OUString& settings) = 0;
};
OBX_INTERFACE_REF(XPilotConfigDialog)

class XAddressBookFields : public XInterface {
  OBX_INTERFACE(XAddressBookFields, XInterface)
  virtual void setFields(const kbu::OUString& source, const kbu::OUString& table, const Sequence<kbu::OUString>& fields) = 0;
};
OBX_INTERFACE_REF(XAddressBookFields)
