/*
 * Supplies what an access provider needs around it: server options that can be made to fail, a
 * service that hands out the current options, and providers wired to the containers of the chain
 * tests' world. SetUpProviders has to run before Make, because Make dereferences the service
 * created there. Each option set and the service guard their own state with their own mutex, so
 * options can be swapped while another thread reads them.
 */
#include "providerworld.h"

#include "objectmodel/conditions.h"
#include "obx/exceptions.h"
#include "pyx/exception.h"

namespace providertest {

CxPropertyQuery Cond(const char* name, unsigned short op, const CxAny& value) {
  CxPropertyQuery q;
  q.aPropertyName = U(name);
  q.nOperator = op;
  q.aValue = value;
  return q;
}

CxPropertySetQuery Window() {
  CxPropertySetQuery query;
  query.nType = 2;
  query.aQuery.Append(Cond("StartDate", CxOpGreaterEqual, cxtest::DtTm(20260101, 0)));
  // Negating greater-than gives "at or before", so an "EndDate" of exactly 20270101 at time 0
  // still matches.
  query.aQuery.Append(Cond("EndDate", CxOpNegate | CxOpGreater, cxtest::DtTm(20270101, 0)));
  return query;
}

CxPropertyNameList NameList(std::initializer_list<const char*> names) {
  CxPropertyNameList list;
  for (const char* n : names) list.Append()->aPropertyName = U(n);
  return list;
}

void FakeOptions::Set(const char* name, const ObxAny& value) {
  std::lock_guard lock(aMutex);
  aValues[name] = value;
}

void FakeOptions::Fail(bool fail) {
  std::lock_guard lock(aMutex);
  bFail = fail;
}

void FakeOptions::setPropertyValue(const OUString& name, const ObxAny& value) {
  std::lock_guard lock(aMutex);
  aValues[name.toUtf8()] = value;
}

ObxAny FakeOptions::getPropertyValue(const OUString& name) {
  std::lock_guard lock(aMutex);
  auto it = aValues.find(name.toUtf8());
  // The flag is tested together with the lookup, so Fail(true) hides stored names too; the values
  // stay in the map and can be read again after Fail(false).
  if (bFail || it == aValues.end()) pyxThrow(new UnknownPropertyException());
  return it->second;
}

XPropertySetRef ProviderService::GetOptions() {
  std::lock_guard lock(aMutex);
  return xOptions;
}

// Builds two new nested sets instead of changing the current ones, so a reader that already
// fetched the old options keeps a consistent view. SetOptions takes the mutex itself; holding it
// here as well would deadlock.
void ProviderService::SetReceive(bool enable) {
  auto* receive = new FakeOptions();
  receive->Set("Enable", ObxAny::make(enable));
  auto* options = new FakeOptions();
  options->Set("CoreReceiveOptions", ObxAny::make(XPropertySetRef(receive)));
  SetOptions(XPropertySetRef(options));
}

void ProviderService::SetOptions(const XPropertySetRef& options) {
  std::lock_guard lock(aMutex);
  xOptions = options;
}

void ProviderWorld::SetUpProviders(HpfStoreFileRef file) {
  // The world comes first: AddUser writes into its resources container and ProviderService refers
  // to its calendar service.
  SetUpWorld(std::move(file));
  AddUser("interoperability", {{"IsSuperAdministrator", cxtest::Bool(1)}, {"Name", cxtest::US("Interoperability")}});
  pProviderService = std::make_unique<ProviderService>(*pService);
  pProviderService->SetReceive(false);
}

void ProviderWorld::TearDownProviders() {
  // ProviderService holds a plain reference to the FakeService, so it goes before the world that
  // owns that service.
  pProviderService.reset();
  TearDownWorld();
}

CxObjectContainer* ProviderWorld::ContainerOf(const std::string& type) const {
  if (type == "Resources") return pResources.get();
  if (type == "TimeZones") return pTimeZones.get();
  // "BusyRanges" has no container of its own; it is a view of the same records as "Events".
  if (type == "Events" || type == "BusyRanges") return pEvents.get();
  if (type == "Tasks") return pTasks.get();
  return nullptr;
}

pyx::ORef<CxAccessProvider> ProviderWorld::Make(const char* user, const char* type, bool inProcess,
                                                std::shared_ptr<ICxReplySender> sender) {
  // Copied into a string so that the comparison with "BusyRanges" is by text and not by pointer.
  const std::string t = type;
  const OUString owner = t == "BusyRanges" ? chaintest::LocalURL("owner") : U("owner");
  return pyx::ORef<CxAccessProvider>(new CxAccessProvider(inProcess ? 1 : 0, *pProviderService, pUTC,
                                                          pTimeZones.get(), U(user), owner, ContainerOf(t), U(type),
                                                          std::move(sender)));
}

}  // namespace providertest
