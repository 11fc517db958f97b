/*
 * Defines the keys, names and operation tables of the seven interfaces, and the start-up function
 * that builds the reflections and registers the list conversions. Each table ties an interface to
 * its type name, its key and its operations. CxRegisterInterfaceTypes then runs through value
 * structures, exceptions and interfaces in one pass, and ends by giving the process a named
 * converter for each of the six list types.
 */
#include "client_api/interfacetypes.h"

// Shortens the table entries below; it stays defined to the end of the file, so the name M is
// taken here.
#define M(Self, name) OBX_METHOD(Self, name)

// In each table the entries must stand in the order of the virtual functions in the header,
// because position is the operation index: in XRemoteScheduleDataView login is 0, query is 16 and
// setOptions is 20. Inserting or swapping an entry shifts the indexes that callers through
// reflection use. A derived interface such as XScheduleDataView lists only its own operations,
// since the inherited ones belong to its base's table.
OBX_IMPLEMENT_INTERFACE(XQueryListener, "com.zor.brix.schedule.XQueryListener",
                        (0xE2281883, 0x33D6, 0x11D1, 0xAABE00A0, 0x249D5590), M(XQueryListener, updateQuery),
                        M(XQueryListener, queryFailed))

OBX_IMPLEMENT_INTERFACE(XRemoteScheduleDataView, "com.zor.brix.schedule.XRemoteScheduleDataView",
                        (0xE2281880, 0x33D6, 0x11D1, 0xAABE00A0, 0x249D5590), M(XRemoteScheduleDataView, login),
                        M(XRemoteScheduleDataView, loginByUid), M(XRemoteScheduleDataView, reflectType),
                        M(XRemoteScheduleDataView, setTimeZone), M(XRemoteScheduleDataView, getTimeZone),
                        M(XRemoteScheduleDataView, convertFromTimeZone), M(XRemoteScheduleDataView, convertToTimeZone),
                        M(XRemoteScheduleDataView, tryToLock), M(XRemoteScheduleDataView, unlock),
                        M(XRemoteScheduleDataView, tryToLockContainer), M(XRemoteScheduleDataView, unlockContainer),
                        M(XRemoteScheduleDataView, getContainerAccessMode), M(XRemoteScheduleDataView, updateContainer),
                        M(XRemoteScheduleDataView, createFromTemplate), M(XRemoteScheduleDataView, createQuery),
                        M(XRemoteScheduleDataView, releaseQuery), M(XRemoteScheduleDataView, query),
                        M(XRemoteScheduleDataView, removeRecurrence), M(XRemoteScheduleDataView, clone),
                        M(XRemoteScheduleDataView, getOptions), M(XRemoteScheduleDataView, setOptions))

OBX_IMPLEMENT_INTERFACE(XScheduleDataView, "com.zor.brix.schedule.XScheduleDataView",
                        (0xE2281881, 0x33D6, 0x11D1, 0xAABE00A0, 0x249D5590),
                        M(XScheduleDataView, setSynchronizeCallback), M(XScheduleDataView, synchronize),
                        M(XScheduleDataView, isSynchronizing))

OBX_IMPLEMENT_INTERFACE(XPilotConfigDialog, "com.zor.brix.schedule.XPilotConfigDialog",
                        (0xE2281884, 0x33D6, 0x11D1, 0xAABE00A0, 0x249D5590), M(XPilotConfigDialog, execute))

OBX_IMPLEMENT_INTERFACE(XAddressBookFields, "com.zor.brix.schedule.XAddressBookFields",
                        (0xE2281885, 0x33D6, 0x11D1, 0xAABE00A0, 0x249D5590), M(XAddressBookFields, setFields))

OBX_IMPLEMENT_INTERFACE(XRemoteScheduleDataViewManager, "com.zor.brix.schedule.XRemoteScheduleDataViewManager",
                        (0xE2281886, 0x33D6, 0x11D1, 0xAABE00A0, 0x249D5590),
                        M(XRemoteScheduleDataViewManager, getDataView))

OBX_IMPLEMENT_INTERFACE(XSynchronizeCallback, "com.zor.brix.schedule.XSynchronizeCallback",
                        (0xC0FD2711, 0xA0D2, 0x11D3, 0x869B0050, 0x04D8BC00), M(XSynchronizeCallback, synchronize))

void CxRegisterInterfaceTypes() {
  // The lambda runs as the initializer of a function-local static, so its body completes once and
  // threads that arrive meanwhile wait for it. If it throws, the static stays uninitialized and
  // the next call starts again from the top. Code called from inside must not call this function
  // again.
  static const bool done = [] {
    CxAny_getReflection();
    CxPropertyName_getReflection();
    CxPropertyValue_getReflection();
    CxPropertySetUpdate_getReflection();
    CxPropertyInfo_getReflection();
    XQueryListener_getSmartGwd();
    XQueryListener_getReflection();
    CxQueryTerm_getReflection();
    CxPropertyQuery_getReflection();
    CxPropertySetQuery_getReflection();
    AccessDeniedException::classInfo();
    AccessDeniedException_getReflection();
    ContainerNotExistsException::classInfo();
    ContainerNotExistsException_getReflection();
    // The braced list is evaluated left to right before the loop body starts, so all six
    // reflections exist before the first getKey call. XRemoteScheduleDataView therefore also comes
    // before XScheduleDataView, which derives from it.
    for (Reflection* r : {XRemoteScheduleDataView_getReflection(), XSynchronizeCallback_getReflection(),
                          XScheduleDataView_getReflection(), XRemoteScheduleDataViewManager_getReflection(),
                          XPilotConfigDialog_getReflection(), XAddressBookFields_getReflection()})
      r->getKey();

    // The list conversions, registered for the process.
    auto reg = [](const char* name, S2vConversion::Smart2Vmp to, S2vConversion::Vmp2Smart from) {
      // No pointer is kept here, and nothing in this function deletes the object. The name is the
      // sequence's type name, "[]" followed by the structure's name, and must match the name in
      // structures.cpp letter for letter.
      new S2vConversion(Gwd(), kbu::OUString::createFromAscii(name), to, from);  // kept for the process
    };
// Takes both directions from the same list type, so a registered name cannot end up with
// converters for two different lists.
#define CX_REGISTER(L, Name) reg(Name, S2vConversion::smart2vmpOf<L>(), S2vConversion::vmp2smartOf<L>())
    CX_REGISTER(CxPropertyNameList, "[]com.zor.brix.schedule.CxPropertyName");
    CX_REGISTER(CxMappedPropertyList<CxPropertyInfo>, "[]com.zor.brix.schedule.CxPropertyInfo");
    CX_REGISTER(CxMappedPropertyList<CxPropertyQuery>, "[]com.zor.brix.schedule.CxPropertyQuery");
    CX_REGISTER(CxPropertyValueList, "[]com.zor.brix.schedule.CxPropertyValue");
    CX_REGISTER(CxMappedPropertyList<CxPropertySetUpdate>, "[]com.zor.brix.schedule.CxPropertySetUpdate");
    CX_REGISTER(CxMappedPropertyList<CxQueryTerm>, "[]com.zor.brix.schedule.CxQueryTerm");
#undef CX_REGISTER
    // The value only gives the static something to hold; the work lies in the calls above.
    return true;
  }();
  (void)done;
}
