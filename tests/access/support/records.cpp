/*
 * Builds translated requests for a record class from plain names and values, and checks what live
 * queries report back. ToRows copies a change list into comparable rows, RecordingListener replays
 * those rows on a model and notes protocol violations as text, and Diff compares such a model with
 * an expected result. The helpers without a class argument work on TestEvent, whose properties are
 * registered at the end.
 */
#include "records.h"

#include <sstream>

#include "objectmodel/basictypes.h"
#include "obx/exceptions.h"

namespace cxtest {

CxPropertyValueList ValuesFor(const CxObjectClassBase& c, std::initializer_list<std::pair<const char*, CxAny>> entries) {
  CxPropertyValueList list;
  for (const auto& [name, value] : entries) list.AddValue(U(name), value);
  // Translation works on the entries already in the list, so it has to follow the loop that fills
  // it.
  c.TranslatePropertyValues(list);
  return list;
}

CxPropertyNameList NamesFor(const CxObjectClassBase& c, std::initializer_list<const char*> names) {
  CxPropertyNameList list;
  for (const char* name : names) list.Append()->aPropertyName = U(name);
  c.TranslatePropertyNames(list);
  return list;
}

CxPropertyQuery ConditionFor(const CxObjectClassBase& c, const char* name, unsigned short op, const CxAny& value) {
  CxPropertyQuery condition;
  condition.aPropertyName = U(name);
  // The position is looked up from the name just stored, so the name must be set first.
  condition.nHandle = c.GetAccessorPos(condition.aPropertyName);
  condition.nOperator = op;
  condition.aValue = value;
  return condition;
}

CxPropertyValueList EventValues(std::initializer_list<std::pair<const char*, CxAny>> entries) {
  return ValuesFor(TestEvent::StaticGetClass(), entries);
}

CxPropertyNameList EventNames(std::initializer_list<const char*> names) {
  return NamesFor(TestEvent::StaticGetClass(), names);
}

CxPropertyQuery Condition(const char* name, unsigned short op, const CxAny& value) {
  return ConditionFor(TestEvent::StaticGetClass(), name, op, value);
}

// Conditions are appended as they are; they must already carry the handles of the record class, as
// those from Condition do.
CxPropertySetQuery Query(unsigned short flags, std::initializer_list<CxPropertyQuery> conditions,
                         const CxQueryTerm& term) {
  CxPropertySetQuery query;
  query.nType = flags;
  for (const CxPropertyQuery& c : conditions) query.aQuery.Append(c);
  query.aQueryTerm = term;
  return query;
}

std::string Utf8(const kbu::OUString& s) { return std::string(s.toUtf8()); }

Rows ToRows(const CxMappedPropertyList<CxPropertySetUpdate>& list) {
  Rows rows;
  for (unsigned short i = 0; i < list.Count(); ++i) {
    const CxPropertySetUpdate& update = *list.GetObject(i);
    Row row{Utf8(update.aUid), update.nType, {}};
    for (unsigned short v = 0; v < update.aValues.Count(); ++v) {
      const CxPropertyValue& value = *update.aValues.GetObject(v);
      // Keyed by name, so the order of the values is lost, and if a name occurs twice in one
      // update the later value stays.
      row.values[Utf8(value.aPropertyName)] = value.aValue;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Row types as handled here: 2 inserts, 3 modifies, 1 removes, 4 ends the initial result, 5 starts
// over. For example, the lists {2 a, 4}, {3 a with values}, {1 a} leave an empty model and no
// errors. A violation is noted and the replay goes on, so one list can yield several errors. The
// rows are converted before the mutex is taken, which keeps the locked part to the shared state.
void RecordingListener::UpdateQuery(const CxMappedPropertyList<CxPropertySetUpdate>& changes) {
  Rows rows = ToRows(changes);
  std::lock_guard<std::mutex> lock(aMutex);
  auto error = [&](const std::string& what, const Row& row) {
    // The current list is appended only at the very end, so the size is its zero-based index:
    // errors in the first list say "list 0".
    aErrors.push_back(what + " (uid " + row.uid + ", list " + std::to_string(aLists.size()) + ")");
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    switch (row.type) {
      case 2:
        // emplace leaves an existing entry alone, so after a duplicate insert the model keeps the
        // earlier values.
        if (!aModel.emplace(row.uid, row.values).second) error("inserted twice", row);
        break;
      case 3: {
        auto it = aModel.find(row.uid);
        if (it == aModel.end()) {
          error("modified while not in the result", row);
          break;
        }
        if (row.values.empty()) error("modified without values", row);
        // A modification is merged: with "Title" and "Priority" in the model, a row that carries
        // just "Priority" leaves "Title" as it was.
        for (const auto& [name, value] : row.values) it->second[name] = value;
        break;
      }
      case 1:
        if (!aModel.erase(row.uid)) error("removed while not in the result", row);
        break;
      case 4:
        if (bEnd) error("second end of the initial result", row);
        if (i + 1 != rows.size()) error("end of the initial result is not the last row", row);
        bEnd = true;
        break;
      case 5:
        aModel.clear();
        // A new initial result follows a reset; with the flag still set, its end row would be
        // reported as a second end.
        bEnd = false;
        break;
      default:
        error("unknown row type " + std::to_string(row.type), row);
    }
    // Runs after the switch, so an end row has already set the flag. Inserts are allowed before
    // the end because they make up the initial result. A modification of an unknown uid at that
    // stage gives two errors, one from the switch and one from here.
    if (!bEnd && row.type != 2 && row.type != 4 && row.type != 5) error("change before the end of the initial result", row);
  }
  // Moved last, since the loop's row references and the index in the error texts depend on the
  // list not being stored yet.
  aLists.push_back(std::move(rows));
}

// Returns a copy made under the mutex, so a test can inspect it while further lists arrive.
std::vector<Rows> RecordingListener::Lists() const {
  std::lock_guard<std::mutex> lock(aMutex);
  return aLists;
}

Result RecordingListener::Model() const {
  std::lock_guard<std::mutex> lock(aMutex);
  return aModel;
}

std::vector<std::string> RecordingListener::Errors() const {
  std::lock_guard<std::mutex> lock(aMutex);
  return aErrors;
}

bool RecordingListener::SawEndOfResult() const {
  std::lock_guard<std::mutex> lock(aMutex);
  return bEnd;
}

void ThrowingListener::UpdateQuery(const CxMappedPropertyList<CxPropertySetUpdate>&) {
  // Counted before throwing, so failed calls show up in the count as well.
  ++nCalls;
  if (bSystem) pyxThrow(new ObxSystemException());
  pyxThrow(new IllegalArgumentException());
}

bool SameValue(const CxAny& a, const CxAny& b) { return a.GetType() == b.GetType() && a == b; }

// The first loop finds missing rows and missing or differing values, the second finds rows nobody
// expected. Surplus values are reported by number and not by name: {Title} expected against
// {Title, Priority} gives "2 values, expected 1".
std::string Diff(const Result& expected, const Result& actual) {
  std::ostringstream out;
  for (const auto& [uid, values] : expected) {
    auto it = actual.find(uid);
    if (it == actual.end()) {
      out << "missing " << uid << "\n";
      continue;
    }
    for (const auto& [name, value] : values) {
      auto v = it->second.find(name);
      if (v == it->second.end())
        out << uid << ": no " << name << "\n";
      else if (!SameValue(value, v->second))
        out << uid << ": " << name << " differs\n";
    }
    if (it->second.size() != values.size()) out << uid << ": " << it->second.size() << " values, expected " << values.size() << "\n";
  }
  for (const auto& [uid, values] : actual)
    if (!expected.count(uid)) out << "extra " << uid << "\n";
  return out.str();
}

}  // namespace cxtest

CxObjectClass<cxtest::TestEvent> cxtest::TestEvent::aClass(kbu::OUString(u"TestEvent"), 1);
// The names given here are the ones the request helpers look up, and each type has to fit its
// member, since values are read and written through it.
void cxtest::TestEvent::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, TestEvent, u"Title", aTitle, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, TestEvent, u"StartDate", aStartDate, DateTime_GetPropertyType());
  CX_ADD_PROPERTY(c, TestEvent, u"EndDate", aEndDate, DateTime_GetPropertyType());
  CX_ADD_PROPERTY(c, TestEvent, u"Priority", nPriority, INT32_GetPropertyType());
}
