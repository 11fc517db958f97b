// Calendar cursors: a record cursor walks the rows of one query result of a
// session and presents the row at its position as one record, read and
// written by property name through a property set.
//
// Positions: a cursor stands before the first row, on a row, or behind the
// last row. Every move answers true when the new position is a row, and then
// the record holds that row's values; a move that ends off the rows answers
// false and leaves the record as it was.
//
// The interfaces are facets of one cursor object, asked for by key: every
// cursor offers XScheduleCursor (with XScheduleRecordSupplier); cursors for
// editing offer XScheduleUpdateCursor; numbered positions, bookmarks,
// grouping and the rest are optional and tested with is() after the query.
//
// Thread safety: each implementation says which threads may call it. The rows
// of a live cursor change in the thread that delivers its changes, between
// any two calls of its user (see XScheduleResultSetChangedListener).
#pragma once

#include <cstdint>

#include "obx/beans.h"
#include "obx/typetraits.h"

// The cursor type of XScheduleCursorFactory::createCursor.
enum ScheduleCursorType : int32_t {
  // No query runs: an empty cursor, for adding records.
  ScheduleCursorType_EMPTY = 0,
  // One query; the cursor is handed out on its first row (behind the last
  // row when the result is empty).
  ScheduleCursorType_SNAPSHOT = 1,
  // A live query whose changes keep arriving; the cursor is handed out once
  // the first complete result is there, before any move.
  ScheduleCursorType_LIVE = 2,
};
OBX_DECLARE_TYPE(ScheduleCursorType)

class XScheduleRecordSupplier : public XInterface {
  OBX_INTERFACE(XScheduleRecordSupplier, XInterface)
  // The property set of the current record. It is one object for the
  // cursor's whole life and follows the cursor as it moves, so a caller may
  // fetch it once and keep it.
  virtual XPropertySetRef getRecord() = 0;
};
OBX_INTERFACE_REF(XScheduleRecordSupplier)

class XScheduleCursor : public XScheduleRecordSupplier {
  OBX_INTERFACE(XScheduleCursor, XScheduleRecordSupplier)
  // True when the position is a row.
  virtual unsigned char isValid() = 0;
  virtual unsigned char isBeforeFirst() = 0;
  virtual unsigned char isBehindLast() = 0;
  virtual unsigned char isAtFirst() = 0;
  virtual unsigned char isAtLast() = 0;
  virtual unsigned char moveToFirst() = 0;
  // Moves by `distance` rows (negative: backwards).
  virtual unsigned char moveRelative(int32_t distance) = 0;
  virtual unsigned char moveToLast() = 0;
};
OBX_INTERFACE_REF(XScheduleCursor)

// Editing: addRecord or editRecord starts an edit of the record, changes go
// through the record's property set, updateRecord writes the edit to the
// calendar and restoreRecord discards it; a successful move discards it too.
// A written change reaches the cursor's own rows only through its live query
// (snapshot cursors keep their rows). Exceptions of the calendar server pass
// out of updateRecord and deleteRecord and leave the edit open, so the caller
// may retry or restore. Cursors over records that cannot be written accept
// every call and change nothing.
class XScheduleUpdateCursor : public XScheduleCursor {
  OBX_INTERFACE(XScheduleUpdateCursor, XScheduleCursor)
  // The record becomes a new record: the defaults of its class and a new
  // "Uid". The position does not change.
  virtual void addRecord() = 0;
  // Starts editing the record at the position.
  virtual void editRecord() = 0;
  // Writes a new record as an insertion, an edited one as a modification of
  // the row at the position; answers true. Without an open edit nothing is
  // written.
  virtual unsigned char updateRecord() = 0;
  // Removes the record (by its "Uid") from the calendar; answers true. The
  // position and the edit state do not change.
  virtual unsigned char deleteRecord() = 0;
  // Ends an open edit and gives the record the row's values again; without
  // one does nothing.
  virtual void restoreRecord() = 0;
};
OBX_INTERFACE_REF(XScheduleUpdateCursor)

// Numbered positions: rows are 0 to the row count minus 1; any other number
// is off the rows (before the first when negative).
class XScheduleDirectCursor : public XInterface {
  OBX_INTERFACE(XScheduleDirectCursor, XInterface)
  virtual int32_t getPosition() = 0;
  virtual unsigned char moveToPosition(int32_t position) = 0;
};
OBX_INTERFACE_REF(XScheduleDirectCursor)

// Bookmarks name a row independently of its position, so they survive
// re-sorting and rows inserted before it.
class XScheduleBookmarkCursor : public XInterface {
  OBX_INTERFACE(XScheduleBookmarkCursor, XInterface)
  // The bookmark of the row at the position (the row's uid as a string); a
  // void value off the rows.
  virtual ObxAny getBookmark() = 0;
  // Moves to the first row with that bookmark. A value that is not a
  // bookmark answers false and does not move; a bookmark that no row holds
  // answers false and leaves the cursor off the rows.
  virtual unsigned char moveToBookmark(const ObxAny& bookmark) = 0;
};
OBX_INTERFACE_REF(XScheduleBookmarkCursor)

class XScheduleCursorDescriptorFactory : public XInterface {
  OBX_INTERFACE(XScheduleCursorDescriptorFactory, XInterface)
  // A new cursor descriptor, as a property set of its own: "ContainerType",
  // "ContainerName", "ContainerUid", "Sorting", "Grouping", "Filter",
  // "PropertyNames", "Flags" and "QueryTerm". A session gives the defaults;
  // a cursor gives a copy of the descriptor it was created with.
  virtual XPropertySetRef createCursorDescriptor() = 0;
};
OBX_INTERFACE_REF(XScheduleCursorDescriptorFactory)

class XScheduleCursorFactory : public XInterface {
  OBX_INTERFACE(XScheduleCursorFactory, XInterface)
  // A cursor over what `descriptor` selects. The cursor works on its own
  // copy: later changes of the descriptor do not reach it. A property set
  // that is not a cursor descriptor made by an XScheduleCursorDescriptorFactory
  // of the same calendar throws IllegalArgumentException; exceptions of the
  // query pass to the caller.
  virtual XScheduleCursorRef createCursor(const XPropertySetRef& descriptor, ScheduleCursorType type) = 0;
};
OBX_INTERFACE_REF(XScheduleCursorFactory)
