// Live queries over a container of 100,000 event-like records: rows per
// second of an initial scan with a date-window condition, and the cost of
// one change when 0 or 100 live queries listen to the container.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "access/simplequery.h"
#include "hpf/storefile.h"
#include "objectmodel/basictypes.h"
#include "objectmodel/conditions.h"
#include "objectmodel/objectcontainer.h"

namespace {

// The record the benchmarks scan and change. Its members are reached by property name or handle,
// so each one the benchmarks set, test or output needs a matching registration in InitClass.
class BenchEvent : public CxContainerObject {
  CX_OBJECT_CLASS(BenchEvent, CxContainerObject)
  kbu::OUString aTitle;
  DateTime aStartDate;
  DateTime aEndDate;
  int32_t nPriority = 0;
};

constexpr int kRecords = 100000;

kbu::OUString U(const char* s) { return kbu::OUString::fromUtf8(s); }
// `type` has to describe T exactly, because the value is handed over by address together with it;
// hence the explicit int32_t where a Priority is built.
template <class T>
CxAny Any(const T& v, CxPropertyType* type) {
  return CxAny(&v, type);
}

// The record's start: day i % 730 from 2026-01-01, at 09:00.
DateTime StartOf(int i) {
  DateTime start(Date(20260101), Time(9000000));
  // 730 days cover 2026 and 2027, and 100,000 = 136 * 730 + 720, so days 0 to 719 get 137 records
  // each and the last ten days 136.
  start += i % 730;
  return start;
}

CxPropertyQuery Condition(const char* name, unsigned short op, const CxAny& value) {
  CxPropertyQuery c;
  c.aPropertyName = U(name);
  c.nOperator = op;
  c.aValue = value;
  return c;
}

CxPropertyNameList Names(std::initializer_list<const char*> names) {
  CxPropertyNameList list;
  for (const char* name : names) list.Append()->aPropertyName = U(name);
  // CxSimpleQuery matches output names by handle and doesn't translate the ones it is given, so
  // they are resolved here.
  BenchEvent::StaticGetClass().TranslatePropertyNames(list);
  return list;
}

// March 2026: StartDate >= 2026-03-01 and StartDate < 2026-04-01, translated
// through `access`.
CxPropertySetQuery WindowQuery(const ICxObjectAccess& access) {
  CxPropertySetQuery query;
  query.nType = 0x02;
  query.aQuery.Append(Condition("StartDate", CxOpGreaterEqual, Any(Date(20260301), Date_GetPropertyType())));
  // Negated greater-or-equal serves as "less than", which keeps April 1 itself out of the window.
  query.aQuery.Append(Condition("StartDate", CxOpNegate | CxOpGreaterEqual, Any(Date(20260401), Date_GetPropertyType())));
  // Has to run before a query is built from this: the constructor merges conditions by handle, so
  // these two lead to a single StartDate read per record.
  access.TranslatePropertyQueries(query.aQuery);
  return query;
}

// One store file and container for the whole program.
struct Store {
  std::filesystem::path aDir;
  HpfStoreFileRef xFile;
  std::unique_ptr<CxObjectContainer> pContainer;
  std::vector<CxContainerObject*> aRecords;

  Store() {
    aDir = std::filesystem::temp_directory_path() / ("livequery_bench." + std::to_string(::getpid()));
    std::filesystem::create_directories(aDir);
    xFile = new HpfStoreFile;
    xFile->setDurability(HpfDurability::Normal);  // the queries are measured, not the disk
    xFile->initialize((aDir / "bench.store").string(), hpf::kModeReadWrite, 1024);
    pContainer =
        std::make_unique<CxObjectContainer>(U("Events"), xFile->getRootDirectory(), BenchEvent::StaticGetClass());
    for (int i = 0; i < kRecords; ++i) {
      CxPropertyValueList values;
      values.AddValue(U("Title"), Any(U(("event " + std::to_string(i)).c_str()), UString_GetPropertyType()));
      DateTime start = StartOf(i);
      values.AddValue(U("StartDate"), Any(start, DateTime_GetPropertyType()));
      // End equals start; the window tests StartDate alone, so the length has no effect on the
      // hits.
      values.AddValue(U("EndDate"), Any(start, DateTime_GetPropertyType()));
      values.AddValue(U("Priority"), Any(int32_t(i % 100), INT32_GetPropertyType()));
      BenchEvent::StaticGetClass().TranslatePropertyValues(values);
      aRecords.push_back(pContainer->CreateRecord(values));
    }
  }
  ~Store() {
    // The container works on the file's root directory, so it goes first, then the file, and the
    // directory last.
    pContainer.reset();
    xFile.clear();
    std::filesystem::remove_all(aDir);
  }
};

Store& TheStore() {
  // Built on first use, after BenchEvent::aClass further down has been initialized, and outside
  // the timed loops.
  static Store store;
  return store;
}

class CountingListener : public ICxQueryListener {
 public:
  void UpdateQuery(const CxMappedPropertyList<CxPropertySetUpdate>& changes) override { nRows += changes.Count(); }
  int64_t nRows = 0;
};

void BM_InitialScanDateWindow(benchmark::State& state) {
  Store& store = TheStore();
  const CxPropertySetQuery query = WindowQuery(*store.pContainer);
  int64_t hits = 0;
  for (auto _ : state) {
    // Construction, scan and the destructor's detaching are all timed; detaching keeps listeners
    // from piling up on the shared container.
    CxSimpleQuery q(store.pContainer.get(), Names({"Title", "StartDate", "EndDate"}), query);
    CxMappedPropertyList<CxPropertySetUpdate> list;
    q.StartQuery(list);
    // Without a listener the scan adds no end-of-result row, so this counts hits only: 31 March
    // days * 137 records = 4247.
    hits = list.Count();
    benchmark::DoNotOptimize(list);
  }
  // The rate counts records visited, not hits.
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_InitialScanDateWindow)->Unit(benchmark::kMillisecond);

// One change of a record inside the window (its title), with `range(0)` live
// queries over the container: the write, its store stream and the fan-out.
void BM_ChangeFanOut(benchmark::State& state) {
  Store& store = TheStore();
  const CxPropertySetQuery query = WindowQuery(*store.pContainer);
  std::vector<std::unique_ptr<CxSimpleQuery>> queries;
  pyx::ORef<CountingListener> listener(new CountingListener);
  for (int i = 0; i < state.range(0); ++i) {
    queries.push_back(std::make_unique<CxSimpleQuery>(store.pContainer.get(), Names({"Title", "StartDate"}), query));
    // Set before StartQuery, which delivers its rows only when a listener is present.
    queries.back()->SetListener(listener.get());
    CxMappedPropertyList<CxPropertySetUpdate> list;
    queries.back()->StartQuery(list);
  }
  // Drops the rows of the initial scans, so that only those caused by changes are counted.
  listener->nRows = 0;
  CxContainerObject* record = store.aRecords[59];  // 2026-03-01
  int n = 0;
  for (auto _ : state) {
    CxPropertyValueList values;
    values.AddValue(U("Title"), Any(U(("changed " + std::to_string(n++)).c_str()), UString_GetPropertyType()));
    BenchEvent::StaticGetClass().TranslatePropertyValues(values);
    // Title is no deciding property, so each live query keeps the record without reading it again
    // and sends one modified row, Title being among its output names.
    store.pContainer->UpdateProperties(record->aUid, record, values, 1);
  }
  state.counters["rows per change"] = static_cast<double>(listener->nRows) / static_cast<double>(state.iterations());
}
// The run with 0 queries is the baseline: the time difference divided by 100 is the cost per
// listening query.
BENCHMARK(BM_ChangeFanOut)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

CxObjectClass<BenchEvent> BenchEvent::aClass(kbu::OUString(u"BenchEvent"), 1);
void BenchEvent::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, BenchEvent, u"Title", aTitle, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, BenchEvent, u"StartDate", aStartDate, DateTime_GetPropertyType());
  CX_ADD_PROPERTY(c, BenchEvent, u"EndDate", aEndDate, DateTime_GetPropertyType());
  CX_ADD_PROPERTY(c, BenchEvent, u"Priority", nPriority, INT32_GetPropertyType());
}

BENCHMARK_MAIN();
