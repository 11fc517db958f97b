/*
 * Registers the properties of reminders and their attachments, upgrades stored reminders, and
 * extracts or replaces the email reminders in a list. Standard texts come from the object returned
 * by CxGetReminderTexts; when there is none, the setters leave the fields as they are. The upgrade
 * uses the same two setters as a fresh fill would.
 */
#include "datamodel/reminder.h"

#include "app/application.h"
#include "datamodel/remindertexts.h"
#include "kbu/textenc.h"
#include "objectmodel/listtypes.h"
#include "tools/string.h"

namespace {

constexpr kbu_TextEncoding kEncoding = KBU_TEXTENCODING_SYSTEM;

}  // namespace

void CxReminderAttach::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxReminderAttach, u"MimeType", aMimeType, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxReminderAttach, u"Data", aData, CxByteSequence_GetPropertyType());
}

void CxReminder::InitClass(CxObjectClassBase* c) {
  CxPropertyType* text = UString_GetPropertyType();
  CX_ADD_PROPERTY(c, CxReminder, u"Type", nType, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxReminder, u"Offset", aOffset, CxDuration_GetPropertyType());
  CX_ADD_PROPERTY(c, CxReminder, u"Action", aAction, text);
  CX_ADD_PROPERTY(c, CxReminder, u"Summary", aSummary, text);
  CX_ADD_PROPERTY(c, CxReminder, u"Description", aDescription, text);
  CX_ADD_PROPERTY(c, CxReminder, u"Attachments", aAttachments,
                  CxReminderAttach::StaticGetClass().GetListPropertyType());
}

void CxReminder::ConvertFromOlderVersion(const CxObject& older) {
  CxObject::ConvertFromOlderVersion(older);
  if (older.GetClass().GetVersion() >= 199804215) return;
  CxAny type;
  older.GetPropertyValue(kbu::OUString(u"Type"), type);
  // The stored type is compared first because the value is then read through a cast to unsigned
  // short.
  if (type.GetType() != UINT16_GetPropertyType() ||
      !IsEmailReminderType(*static_cast<const unsigned short*>(type.GetValue())) || !GetpApp())
    return;
  SetStandardSummary();
  SetStandardDescriptionAndAttachments(kbu::OUString());
}

void CxReminder::SetStandardSummary() {
  if (ICxReminderTexts* texts = CxGetReminderTexts()) aSummary = texts->GetStandardSummary();
}

// The description is overwritten but the attachment is appended, so a second call adds a second
// HTML attachment.
void CxReminder::SetStandardDescriptionAndAttachments(const kbu::OUString& zone) {
  ICxReminderTexts* texts = CxGetReminderTexts();
  if (!texts) return;
  const String html = texts->GetDefaultHTMLText(zone);
  aDescription = StringToOUString(html, kEncoding);
  String mime("text/html");
  // Without a MIME name for the encoding the charset parameter is left out and the rest of the
  // type still stands.
  if (const char* charset = kbu_getBestMimeCharsetFromTextEncoding(kEncoding)) {
    mime += "; charset=";
    mime += charset;
  }
  mime += "; x-ShouldBeBody=1";
  CxReminderAttach attach;
  attach.aMimeType = StringToOUString(mime, kEncoding);
  attach.aData = CxByteSequence(reinterpret_cast<const unsigned char*>(html.GetBuffer()), html.Len());
  aAttachments.Append(attach);
}

void CxReminder::GetEmailReminder(const CxReminderList& reminders, CxReminderList& result) {
  // Collecting into a local list lets the caller pass the same list as source and result.
  CxReminderList selected;
  for (unsigned short i = 0; i < reminders.Count(); ++i) {
    const CxReminder& r = *reminders.GetObject(i);
    if (r.IsEmailReminder()) selected.Append(r);
  }
  result = selected;
}

void CxReminder::SetEmailReminder(const CxReminderList& emailReminders, CxReminderList& reminders) {
  // Copied before the deletions below, which would otherwise empty the input when both arguments
  // are the same list.
  const CxReminderList added(emailReminders);
  // Going backwards keeps the indexes still to be visited valid after a deletion. The new
  // reminders then go to the end, without a check of their type.
  for (unsigned short i = reminders.Count(); i-- > 0;)
    if (reminders.GetObject(i)->IsEmailReminder()) reminders.DeleteObject(i);
  for (unsigned short i = 0; i < added.Count(); ++i) reminders.Append(*added.GetObject(i));
}
