// The class objects of the calendar's object classes.
//
// One unit (calendarclasses.cpp) defines every class object T::aClass of the
// calendar, with its own version, so that the module's start-up constructs
// them, and so registers them by type name, in one fixed order, and its exit
// destroys them in the reverse order. A class whose members are of other
// calendar classes comes after them, so that no class object is destroyed
// while a later one still refers to it. Each class is initialised on its
// first use; a class with a base class then adds the base's effective
// version to its own.
//
// Any use of one of these classes links the unit. A program that reaches the
// classes only by type name calls CxRegisterCalendarClasses once, so that the
// linker keeps the unit.
#pragma once

// Does nothing but tie the class objects' unit into the program.
void CxRegisterCalendarClasses();
