// Parsing and writing speed of the vObject library, in bytes per second, over
// a vCalendar file of 10,000 events and a vCard file of 10,000 cards.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "vobject/parser.h"
#include "vobject/vobject.h"
#include "vobject/writer.h"

namespace {

constexpr int kItems = 10000;

// The running number goes into the UID, the keys and the texts, so no two events are alike.
std::string Calendar() {
  std::string t = "BEGIN:VCALENDAR\r\nPRODID:-//Zor Tandrel, Inc.//NONSGML Wendamo 5.1//EN\r\nVERSION:1.0\r\n";
  for (int i = 0; i < kItems; ++i) {
    std::string n = std::to_string(i);
    t += "BEGIN:VEVENT\r\nX-TIMEZONEUID:Europe/Berlin\r\nUID:event-" + n + "@example.org\r\n";
    t += "ATTENDEE;ROLE=OWNER;STATUS=ACCEPTED;X-KEY=K" + n + ":MAILTO:owner" + n + "@example.org\r\n";
    t += "X-NAME;X-KEY=K" + n + ":Owner " + n + "\r\nX-UPDATECALENDAR;X-KEY=K" + n + ":FALSE\r\n";
    t += "SUMMARY:Weekly planning meeting number " + n + "\r\n";
    // =0D=0A is an encoded line break inside the value, while the bare = at the end of the line is
    // a soft break that joins the next line to it. The parser therefore has to decode and to join
    // lines for each event.
    t += "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:Agenda=0D=0A1. Status=0D=0A2. Plans for week " + n +
         "=0D=0A=\r\n3. Any other business\r\n";
    t += "PRIORITY:2\r\nCLASS:PUBLIC\r\nCATEGORIES:Business;Meeting\r\nX-DAYEVENT:FALSE\r\n";
    t += "DTSTART:20240610T080000Z\r\nDTEND:20240610T090000Z\r\nLOCATION:Room 4.12\r\n";
    t += "RRULE:W1 MO #0\r\nDALARM:20240610T075000Z;;;Weekly planning meeting\r\nEND:VEVENT\r\n";
  }
  return t + "END:VCALENDAR\r\n";
}

// The cards stand one after another with no outer object, unlike the events, which share one
// VCALENDAR.
std::string Cards() {
  std::string t;
  for (int i = 0; i < kItems; ++i) {
    std::string n = std::to_string(i);
    t += "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Surname" + n + ";Given;Middle;Dr.;\r\nFN:Dr. Given Surname" + n + "\r\n";
    t += "ORG:Example Corp;Research\r\nTITLE:Scientist\r\nTEL;WORK;VOICE:+1 555 010 " + n + "\r\n";
    t += "TEL;CELL:+1 555 020 " + n + "\r\nEMAIL;PREF;INTERNET:person" + n + "@example.com\r\n";
    t += "ADR;WORK:;;" + n + " Main Street;Springfield;IL;62701;USA\r\n";
    // Here the soft break falls in the middle of the note, and the =C3=A9 after it is one UTF-8
    // character given as two encoded bytes.
    t += "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Met at the conference=0D=0A=\r\nCaf=C3=A9 " + n + "\r\n";
    t += "item1.URL:http://www.example.com/people/" + n + "\r\nREV:20240115T101500Z\r\nEND:VCARD\r\n";
  }
  return t;
}

void Parse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    VObject* list = Parse_MIME(text.data(), text.size());
    benchmark::DoNotOptimize(list);
    // The list is freed inside the loop, so the figure includes releasing the objects. Without
    // this each pass would leave 10,000 parsed items behind.
    cleanVObjects(list);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void Write(benchmark::State& state, const std::string& text) {
  // Parsed once before the loop, so only writing is timed; the same list serves each pass and is
  // freed at the end.
  VObject* list = Parse_MIME(text.data(), text.size());
  unsigned long len = 0;
  for (auto _ : state) {
    // With a null buffer the writer allocates the text itself, and the caller has to free it. The
    // length it stores in len sets the byte rate below, which thus counts output and not input.
    char* out = writeMemVObjects(nullptr, &len, list);
    benchmark::DoNotOptimize(out);
    free(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(len));
  cleanVObjects(list);
}

void BM_ParseCalendar(benchmark::State& state) {
  // Static, so that the text is built once even when the framework calls the function several
  // times.
  static const std::string text = Calendar();
  Parse(state, text);
}
void BM_WriteCalendar(benchmark::State& state) {
  static const std::string text = Calendar();
  Write(state, text);
}
void BM_ParseCards(benchmark::State& state) {
  static const std::string text = Cards();
  Parse(state, text);
}
void BM_WriteCards(benchmark::State& state) {
  static const std::string text = Cards();
  Write(state, text);
}

BENCHMARK(BM_ParseCalendar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCalendar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCards)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
