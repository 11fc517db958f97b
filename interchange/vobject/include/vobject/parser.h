/* The vCard 2.1 / vCalendar 1.0 text parser: text in, a list of VObject
 * trees out (a next-chain of VCARD and VCALENDAR objects; VCALENDAR holds
 * VEVENT and VTODO objects and plain properties).
 *
 * Lines: CR, LF, CR LF and LF CR each end a line; a line end followed by a
 * blank is a fold. A property is one line: groups, name and parameters, ":"
 * and its values; names start with an ASCII letter. Known names take their
 * canonical form (parameter names and values and group names too, so "QP"
 * reads as QUOTED-PRINTABLE). NUL bytes are ignored.
 *
 * Values: a plain value ends at ";" or at a line end that is not a fold (a
 * fold reads as one space); "\;" is a ";" inside a value. A property with a
 * parameter BASE64 or QUOTED-PRINTABLE (as name or value) reads base64 data
 * (ended by an empty line or by a line that is not base64) or
 * quoted-printable text ("=XX" in either letter case, "=" at a line end a
 * soft line break, any other "=" kept as text). Structured properties (N,
 * ADR, ORG, the alarms) keep one child per non-empty field and values past
 * the last field as their own value; an unstructured property keeps its
 * non-empty values joined by ";". Blanks that start a plain value, or any
 * value after a ";", are not kept; an empty value is no value.
 *
 * Errors: a line that cannot be read (a name that does not start with a
 * letter, no ":", a parameter without a name, a line named like an object
 * type) is reported ("parse error") and skipped, and the parse goes on with
 * the next line; a parameter named like one of its property's fields, or
 * Grouping or DATASIZE (children the reader makes from groups and raw data
 * only), is reported and dropped; base64 data with a foreign character is reported and
 * dropped. An END that closes an outer object closes those inside it; an
 * object still open at the end of input is reported and dropped. The result
 * holds every complete object; it is null only when there is none. Messages
 * go to the registered error handler as "<message> at line <n>"; without a
 * handler they are dropped.
 *
 * Limits: all state is per call and every allocation grows linearly with the
 * input; nothing recurses. Objects nest at most two deep (VEVENT or VTODO in
 * VCALENDAR); a leading UTF-8 byte-order mark is skipped.
 *
 * Thread safety: re-entrant; any number of threads may parse at once. The
 * handlers are process-wide and called in the parsing thread.
 */
#ifndef VOBJECT_PARSER_H
#define VOBJECT_PARSER_H

#include <stdio.h>

#include "vobject/vobject.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Receives each error message; the text is valid during the call only. */
typedef void (*MimeErrorHandler)(const char *message);

/* Receives the parse's progress before input bytes: (position, length) before
 * every byte of an input shorter than 64 bytes, else before the bytes at
 * multiples of 64, the end of input included under the same rule. For stream
 * input the length is ULONG_MAX. */
typedef void (*MimeProgressHandler)(unsigned long position, unsigned long length);

/* Parses len bytes of text. The caller owns the result (cleanVObjects). */
VObject *Parse_MIME(const char *input, unsigned long len);
/* Parses everything from the stream's position to its end; when nothing is
 * read, the stream is set back to where the parse began. */
VObject *Parse_MIME_FromFile(FILE *file);
/* Opens path for reading and parses it; when it does not open, the error
 * handler gets "can't open file '<path>' for reading\n" and the result is
 * null. */
VObject *Parse_MIME_FromFileName(const char *path);

/* Set the process-wide handlers (null for none); answer nothing. */
void registerMimeErrorHandler(MimeErrorHandler handler);
void registerMimeProgressHandler(MimeProgressHandler handler);

/* Answers its argument unchanged. */
const char *Parse_Debug(const char *s);

#ifdef __cplusplus
}
#endif

#endif /* VOBJECT_PARSER_H */
