// CxReminder: one alarm of an event (list "Reminders"), and CxReminderAttach,
// an attachment it carries (for example the HTML body of an alarm mail).
//
// CxReminderAttach, version 2: 0 "MimeType" UString, 1 "Data"
// CxByteSequence. CxReminder, version 199804215: 0 "Type" UINT16 (1), 1
// "Offset" CxDuration (0: signed seconds from the start of the event or
// occurrence to the alarm), 2 "Action", 3 "Summary" (title), 4
// "Description" (text), 5 "Attachments" list of CxReminderAttach. No base
// class objects; all flags 0.
//
// E-mail reminders: a reminder sends an e-mail when its "Type" has the bit
// of value 4 set (IsEmailReminderType). The alarm executor decides so, and
// every operation here that selects e-mail reminders uses that one test, so
// that the reminders they return or replace are exactly those that send mail.
//
// Loading a reminder stored before version 199804215 whose "Type" is a UINT16
// with that bit gives it the standard summary, description and HTML
// attachment, when the process has an application object; "Type" is kept.
//
// The standard texts come from the delivery layer through
// datamodel/remindertexts.h; without it the two Set... operations change
// nothing.
//
// Thread safety: none; the event that holds a reminder serialises access.
#pragma once

#include "kbu/oustring.h"
#include "objectmodel/basictypes.h"
#include "objectmodel/duration.h"
#include "objectmodel/objectclass.h"

class CxReminderAttach : public CxObject {
  CX_OBJECT_CLASS(CxReminderAttach, CxObject)
  kbu::OUString aMimeType;  // "MimeType"
  CxByteSequence aData;     // "Data"
};

class CxReminder;
using CxReminderList = CxPropertyList<CxReminder>;

class CxReminder : public CxObject {
  CX_OBJECT_CLASS(CxReminder, CxObject)
  static constexpr unsigned short EmailReminderBit = 4;

  void ConvertFromOlderVersion(const CxObject& older) override;

  static bool IsEmailReminderType(unsigned short type) { return (type & EmailReminderBit) != 0; }
  bool IsEmailReminder() const { return IsEmailReminderType(nType); }

  // "Summary" := the standard alarm title.
  void SetStandardSummary();
  // "Description" := the default alarm template for `zone` (may be empty),
  // and one attachment appended that holds the template's bytes in encoding
  // 9, with the MIME type "text/html; charset=" + that encoding's MIME
  // charset + "; x-ShouldBeBody=1".
  void SetStandardDescriptionAndAttachments(const kbu::OUString& zone);

  // Empties `result`, then appends a copy of every e-mail reminder of
  // `reminders`, in their order. The two may be the same list.
  static void GetEmailReminder(const CxReminderList& reminders, CxReminderList& result);
  // Removes every e-mail reminder from `reminders`, then appends a copy of
  // every entry of `emailReminders` whatever its "Type", in their order. The
  // two may be the same list.
  static void SetEmailReminder(const CxReminderList& emailReminders, CxReminderList& reminders);

  unsigned short nType = 1;                         // "Type"
  CxDuration aOffset;                               // "Offset"
  kbu::OUString aAction;                            // "Action"
  kbu::OUString aSummary;                           // "Summary"
  kbu::OUString aDescription;                       // "Description"
  CxPropertyList<CxReminderAttach> aAttachments;    // "Attachments"
};
