/*
 * Describes the session interfaces: the session with its time zone methods, and the factory,
 * supplier and manager through which a session is created or obtained.
 */
#include "schedule/xschedulesession.h"

#include "obx/declare.h"

#define M(Self, name) OBX_METHOD(Self, name)

// The quoted name and the key identify the interface independently of its C++ name, so changing
// either one gives it a different identity even when the methods stay the same.
OBX_IMPLEMENT_INTERFACE(XScheduleSession, "com.zor.brix.schedule.XScheduleSession",
                        (0xA4E75AD3, 0xDD36, 0x4EB9, 0xBF8D8A13, 0xEA21FBB1), M(XScheduleSession, setTimeZone),
                        M(XScheduleSession, convertBetweenTimeZones), M(XScheduleSession, getTimeZone))

OBX_IMPLEMENT_INTERFACE(XScheduleSessionFactory, "com.zor.brix.schedule.XScheduleSessionFactory",
                        (0xB61DC7C1, 0xBF21, 0x4983, 0x9D451828, 0xBCD3D900),
                        M(XScheduleSessionFactory, createSession))

OBX_IMPLEMENT_INTERFACE(XScheduleSessionSupplier, "com.zor.brix.schedule.XScheduleSessionSupplier",
                        (0x65D90FD1, 0x47BB, 0x46D8, 0x9C7C2587, 0xCCF722DB), M(XScheduleSessionSupplier, getSession))

OBX_IMPLEMENT_INTERFACE(XScheduleSessionManager, "com.zor.brix.schedule.XScheduleSessionManager",
                        (0x9E5510A2, 0x6E8A, 0x4330, 0xB624E95B, 0xE2703562),
                        M(XScheduleSessionManager, getScheduleSession))
