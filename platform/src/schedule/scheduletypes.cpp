/*
 * Registers the schedule types in one call by running their reflection getters, the enums and
 * structs first and the interfaces after them.
 */
#include "schedule/scheduletypes.h"

void ScheduleRegisterTypes() {
  // The static exists only for its initializer: the loop runs on the first call, concurrent
  // callers wait until it has finished, and later calls do nothing. If a getter throws, the static
  // stays uninitialized and the next call runs the loop again from the start. A getter must not
  // call this function, since re-entering the initializer is undefined.
  static const bool done = [] {
    for (ReflectionGetter get : {
             &ScheduleCursorType_getReflection,
             &ScheduleResultSetChangedEvent_getReflection,
             &ScheduleBusyRange_getReflection,
             &ScheduleOwnerUidMode_getReflection,
             &ScheduleURLMapping_getReflection,
             &XScheduleSession_getReflection,
             &XScheduleSessionFactory_getReflection,
             &XScheduleSessionSupplier_getReflection,
             &XScheduleSessionManager_getReflection,
             &XScheduleRecordSupplier_getReflection,
             &XScheduleCursor_getReflection,
             &XScheduleUpdateCursor_getReflection,
             &XScheduleDirectCursor_getReflection,
             &XScheduleBookmarkCursor_getReflection,
             &XScheduleCursorDescriptorFactory_getReflection,
             &XScheduleCursorFactory_getReflection,
             &XScheduleGrouping_getReflection,
             &XStringPropertyAccess_getReflection,
             &XNameTranslator_getReflection,
             &XScheduleResultSetChangedListener_getReflection,
             &XScheduleResultSetChangedBroadcaster_getReflection,
             &XScheduleProtocolProvider_getReflection,
             &XScheduleWriteContainer_getReflection,
             &XScheduleBusyTime_getReflection,
             &XCursorExport_getReflection,
             &XOutputStream_getReflection,
         })
      get();  // building a reflection registers its name (and an interface's key)
    return true;
  }();
  (void)done;
}
