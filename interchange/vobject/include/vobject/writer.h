/* The vCard 2.1 / vCalendar 1.0 text writer: VObject trees out as text in a
 * memory buffer, every line ended by CR LF.
 *
 * What is written: a top-level VCARD or VCALENDAR object with BEGIN and END
 * lines; inside a VCALENDAR, VEVENT and VTODO objects the same way; every
 * other child of an object as a property line: groups (outermost first, each
 * followed by "."), the name, the parameters (";name" or ";name=value"; the
 * children "Grouping", "DATASIZE" and the fields of a structured property are
 * not parameters), ":", then the value: the fields of a structured property
 * joined by ";" (up to the last one present), and the property's own value
 * (after all fields when it has fields). Raw data goes out as base64 in lines
 * of 64 characters indented by four spaces, followed by an empty line.
 *
 * What the parser reads back: the same tree. To that end the writer
 *  - declares every encoding it uses: a property whose text needs
 *    quoted-printable (a line end, a blank that starts a value, ...) gets
 *    ";ENCODING=QUOTED-PRINTABLE" when no parameter says so already, raw data
 *    ";ENCODING=BASE64"; a property that declares quoted-printable has all its
 *    text encoded ("=" and bytes below 0x20 as "=XX", a soft line break after
 *    each encoded LF that is not last);
 *  - writes a ";" inside a field as "\;", and in an own value wherever a bare
 *    ";" would not read back as itself;
 *  - leaves out what has no text form the parser reads: nodes without a
 *    readable name, parameters whose value is not a single word (or is raw
 *    data or an object), nested-object values, objects nested other than as
 *    above, and a BASE64 parameter of a property whose value is text.
 * An empty text and zero raw bytes are written as no value and read back so.
 *
 * Thread safety: re-entrant; each call keeps its own buffer.
 */
#ifndef VOBJECT_WRITER_H
#define VOBJECT_WRITER_H

#include "vobject/vobject.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes one object. With a buffer, *len on entry is its capacity, and one
 * byte always stays free for the terminating NUL; without one (null) the
 * writer allocates a growing buffer that the caller frees with free(). On
 * return *len (when len is given) holds the bytes written, not counting the
 * NUL. Answers the buffer, or null when it was too small or could not grow
 * (a growing buffer is then freed; *len still reports the bytes written). */
char *writeMemVObject(char *s, unsigned long *len, VObject *o);
/* The same for every object of the next-chain, in order, into one buffer. */
char *writeMemVObjects(char *s, unsigned long *len, VObject *list);

#ifdef __cplusplus
}
#endif

#endif /* VOBJECT_WRITER_H */
