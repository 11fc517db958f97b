// Stored objects on their hot paths: saving and loading an event-sized
// record in the difference form (items per second), opening a container of
// 100,000 such records, and the resident memory each loaded record takes.
//
//   SaveDiffs / LoadDiffs   one record to and from memory
//   UpdateRecord            one container update, written to the store
//   Open100k                opening the container: walk, read and load every
//                           record (compare StoreOpen100k of store_bench for
//                           the store's own share)
//   Resident100k            opening once; "bytes_per_record" is the growth of
//                           the heap in use divided by the records

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "hpf/storefile.h"
#include "objectmodel/objectcontainer.h"
#include "objectmodel/splitustring.h"
#include "tools/memstream.h"

namespace {

class BenchParticipant : public CxObject {
  // Fields become properties only through InitClass at the end of the file, so a new field here
  // needs a CX_ADD_PROPERTY line there as well.
  CX_OBJECT_CLASS(BenchParticipant, CxObject)
  kbu::OUString aName;
  kbu::OUString aResourceUid;
  kbu::OUString aMail;
  unsigned short nState = 0;
  unsigned short nRole = 0;
};

// About the size and shape of a calendar event.
class BenchEvent : public CxContainerObject {
  CX_OBJECT_CLASS(BenchEvent, CxContainerObject)
  kbu::OUString aSummary;
  kbu::OUString aDescription;
  kbu::OUString aLocation;
  kbu::OUString aOwner;
  kbu::OUString aTimeZoneUid;
  DateTime aStartDate;
  DateTime aEndDate;
  DateTime aAlarmDate;
  int32_t nPriority = 0;
  unsigned short nClass = 0;
  unsigned short nBusyType = 0;
  // MakeEvent leaves this at its default, so the records also have a property with no difference
  // to save.
  unsigned char bAllDay = 0;
  CxSplitUString aCategories;
  CxPropertyList<BenchParticipant> aParticipants;
};

kbu::OUString U(const char* s) { return kbu::OUString::fromUtf8(s); }

// Only the uid, the dates and the priority vary between events; the texts are the same, which
// keeps record sizes nearly equal. The remainder keeps the day valid: i = 30 gives 3 March 2024
// and priority 0.
BenchEvent MakeEvent(int i) {
  BenchEvent e;
  e.aUid = CxObjectContainer::CreateUID();
  e.aSummary = U("Quarterly planning meeting with the regional team");
  e.aDescription = U("Agenda: figures of the quarter, hiring, the new office, questions. Bring the reports.");
  e.aLocation = U("Room 4.12, second building");
  e.aOwner = U(".schedule://someone@calendar.example.org:4711/");
  e.aTimeZoneUid = U("Europe/Berlin");
  e.aStartDate = DateTime(Date(20240301 + i % 28), Time(9000000));
  e.aEndDate = DateTime(Date(20240301 + i % 28), Time(10300000));
  e.aAlarmDate = DateTime(Date(20240301 + i % 28), Time(8450000));
  e.nPriority = i % 5;
  e.nClass = 1;
  e.nBusyType = 2;
  e.aCategories = CxSplitUString(U("Meeting, Planning"));
  for (int p = 0; p < 3; ++p) {
    BenchParticipant* part = e.aParticipants.Append();
    part->aName = U("Participant Name");
    part->aResourceUid = U(".schedule://colleague@calendar.example.org:4711/");
    part->aMail = U("colleague@example.org");
    part->nState = static_cast<unsigned short>(p);
    part->nRole = 1;
  }
  return e;
}

const std::string& BenchDir() {
  static const std::string dir = [] {
    // mkdtemp replaces the X characters in place, so it needs the writable buffer of a named
    // string, and the result is copied before that string goes away.
    std::string t = (std::filesystem::temp_directory_path() / "cxcontainerbench-XXXXXX").string();
    char* p = mkdtemp(t.data());
    std::string d = p ? p : ".";
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(BenchDir(), ec);
    });
    return d;
  }();
  return dir;
}

constexpr int kRecords = 100000;

// A store with one container of 100,000 events, built once.
const std::string& BigStore() {
  // Runs on the first call only, which both users make before their loops. The container and then
  // the file reference are released when the lambda returns, so the benchmarks open the store
  // afresh by its path.
  static const std::string path = [] {
    const std::string p = BenchDir() + "/events.store";
    HpfStoreFileRef file(new HpfStoreFile);
    file->setDurability(HpfDurability::Normal);
    file->initialize(p, hpf::kModeReadWrite, 1024);
    CxObjectContainer c(U("Events"), file->getRootDirectory(), BenchEvent::StaticGetClass());
    for (int i = 0; i < kRecords; ++i) {
      CxPropertyValueList values;
      // These values come from the object itself, so they are handed on without the
      // TranslatePropertyValues step that UpdateRecord needs for a list built from names.
      MakeEvent(i).GetPropertyValues(values);
      c.CreateRecord(values);
    }
    return p;
  }();
  return path;
}

// Heap bytes in use: the part of the resident set that loaded records take
// (the resident set itself does not shrink when earlier runs free memory).
double HeapInUse() {
  // uordblks covers ordinary allocations and hblkhd the blocks the allocator maps directly. Large
  // arrays may land in the second group, so leaving it out would undercount.
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

void SaveDiffs(benchmark::State& state) {
  const BenchEvent e = MakeEvent(1);
  // The record is written as its differences from this default object, so the byte count depends
  // on how many properties MakeEvent sets to other values.
  const CxObject& defaults = BenchEvent::StaticGetClass().GetDefaults();
  KtMemoryStream out(4096, 1024);
  for (auto _ : state) {
    // Going back to the start makes each iteration overwrite the same bytes. The stream does not
    // grow, and Tell() after the loop is the size of one record.
    out.Seek(0);
    e.SaveDiffs(defaults, out);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes"] = static_cast<double>(out.Tell());
}
BENCHMARK(SaveDiffs);

// The record is saved once and then read repeatedly straight from the memory of out, which
// therefore must stay alive and unwritten during the loop.
void LoadDiffs(benchmark::State& state) {
  const BenchEvent e = MakeEvent(1);
  KtMemoryStream out(4096, 1024);
  e.SaveDiffs(BenchEvent::StaticGetClass().GetDefaults(), out);
  const size_t size = out.GetSize();
  const void* data = out.GetData();
  for (auto _ : state) {
    KtMemoryStream in(data, size, ktstream::kRead);
    // A fresh object per iteration starts from the defaults that the differences were taken
    // against. Constructing and destroying it is part of the measured time.
    BenchEvent back;
    back.LoadDiffs(in);
    benchmark::DoNotOptimize(back.aSummary);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LoadDiffs);

// The argument selects the durability: 0 for normal, 1 for full. It is set before initialize, and
// the label tells the two results apart.
void UpdateRecord(benchmark::State& state) {
  const std::string p = BenchDir() + "/update.store";
  HpfStoreFileRef file(new HpfStoreFile);
  file->setDurability(state.range(0) ? HpfDurability::Full : HpfDurability::Normal);
  file->initialize(p, hpf::kModeReadWrite, 1024);
  CxObjectContainer c(U("Events"), file->getRootDirectory(), BenchEvent::StaticGetClass());
  CxPropertyValueList values;
  MakeEvent(0).GetPropertyValues(values);
  CxContainerObject* record = c.CreateRecord(values);
  int32_t n = 0;
  for (auto _ : state) {
    CxPropertyValueList change;
    // The counter gives each update a new value, starting with 1 against the stored 0, so there is
    // a real change to write. The prefix form matters: it yields n itself, whose address can be
    // taken.
    change.AddValue(U("Priority"), CxAny(&++n, INT32_GetPropertyType()));
    c.TranslatePropertyValues(change);
    c.UpdateProperties(record->aUid, record, change, 1);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(state.range(0) ? "full durability" : "normal durability");
}
BENCHMARK(UpdateRecord)->Arg(0)->Arg(1);

void Open100k(benchmark::State& state) {
  const std::string& path = BigStore();
  for (auto _ : state) {
    HpfStoreFileRef file(new HpfStoreFile);
    // A nonzero result means the store did not open. The run is then marked as skipped, since
    // timing an unopened store would give a meaningless figure.
    if (file->initialize(path, hpf::kModeReadWrite, 1024)) return state.SkipWithError("initialize");
    CxObjectContainer c(U("Events"), file->getRootDirectory(), BenchEvent::StaticGetClass());
    // The constructor does the loading, so the count confirms that all records were read. The
    // container and the file are released within the iteration and are timed too.
    if (c.Count() != kRecords) return state.SkipWithError("count");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(Open100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void Resident100k(benchmark::State& state) {
  const std::string& path = BigStore();
  for (auto _ : state) {
    HpfStoreFileRef file(new HpfStoreFile);
    file->initialize(path, hpf::kModeReadWrite, 1024);
    // Taken after the store file is open, so what the file itself allocates stays out of the
    // figure.
    const double before = HeapInUse();
    auto c = std::make_unique<CxObjectContainer>(U("Events"), file->getRootDirectory(), BenchEvent::StaticGetClass());
    // Read while c is still alive; the growth covers the container's own structures as well as the
    // records. A growth of 200,000,000 bytes would be reported as 2,000 per record.
    state.counters["bytes_per_record"] = (HeapInUse() - before) / kRecords;
  }
}
BENCHMARK(Resident100k)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Statics in one file are constructed in the order of their definitions. This class comes before
// BenchEvent's, whose InitClass asks for it.
CxObjectClass<BenchParticipant> BenchParticipant::aClass(kbu::OUString(u"BenchParticipant"), 0);
void BenchParticipant::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, BenchParticipant, u"Name", aName, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, BenchParticipant, u"ResourceUid", aResourceUid, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, BenchParticipant, u"Mail", aMail, UString_GetPropertyType());
  // The property type has to match the field's C++ type: UINT16 for unsigned short, INT32 for
  // int32_t, BOOL for the unsigned char flag.
  CX_ADD_PROPERTY(c, BenchParticipant, u"State", nState, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, BenchParticipant, u"Role", nRole, UINT16_GetPropertyType());
}

CxObjectClass<BenchEvent> BenchEvent::aClass(kbu::OUString(u"BenchEvent"), 0);
void BenchEvent::InitClass(CxObjectClassBase* c) {
  CxPropertyType* text = UString_GetPropertyType();
  CxPropertyType* dt = DateTime_GetPropertyType();
  CX_ADD_PROPERTY(c, BenchEvent, u"Summary", aSummary, text);
  CX_ADD_PROPERTY(c, BenchEvent, u"Description", aDescription, text);
  CX_ADD_PROPERTY(c, BenchEvent, u"Location", aLocation, text);
  CX_ADD_PROPERTY(c, BenchEvent, u"Owner", aOwner, text);
  CX_ADD_PROPERTY(c, BenchEvent, u"TimeZoneUid", aTimeZoneUid, text);
  CX_ADD_PROPERTY(c, BenchEvent, u"StartDate", aStartDate, dt);
  CX_ADD_PROPERTY(c, BenchEvent, u"EndDate", aEndDate, dt);
  CX_ADD_PROPERTY(c, BenchEvent, u"AlarmDate", aAlarmDate, dt);
  // UpdateRecord addresses this property by its name, so renaming it means changing the text there
  // too.
  CX_ADD_PROPERTY(c, BenchEvent, u"Priority", nPriority, INT32_GetPropertyType());
  CX_ADD_PROPERTY(c, BenchEvent, u"Class", nClass, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, BenchEvent, u"BusyType", nBusyType, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, BenchEvent, u"AllDay", bAllDay, BOOL_GetPropertyType());
  CX_ADD_PROPERTY(c, BenchEvent, u"Categories", aCategories, CxSplitUString_GetPropertyType());
  // The list type comes from the element's class, so participants are saved and loaded as part of
  // their event rather than as records of their own.
  CX_ADD_PROPERTY(c, BenchEvent, u"Participants", aParticipants,
                  BenchParticipant::StaticGetClass().GetListPropertyType());
}

BENCHMARK_MAIN();
