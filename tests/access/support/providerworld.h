// The world of the access-provider tests: the chain tests' store, users and
// calendar service, with the server options the provider reads and the
// server-to-server account "interoperability" (a super-administrator, as
// the store creates it).
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "access/accessprovider.h"
#include "chainfixture.h"
#include "obx/object.h"

namespace providertest {

using chaintest::U;
using kbu::OUString;

// The server options: a property set of named values; "CoreReceiveOptions"
// is itself one. Reads of a name it lacks, or of any name while `fail` is
// set, throw UnknownPropertyException. Thread-safe.
class FakeOptions : public obx::OImplHelper<ObxObject, XPropertySet> {
 public:
  void Set(const char* name, const ObxAny& value);
  void Fail(bool fail);

  XPropertySetInfoRef getPropertySetInfo() override { return {}; }
  void setPropertyValue(const OUString& name, const ObxAny& value) override;
  ObxAny getPropertyValue(const OUString& name) override;
  void addPropertyChangeListener(const OUString&, const XPropertyChangeListenerRef&) override {}
  void removePropertyChangeListener(const OUString&, const XPropertyChangeListenerRef&) override {}
  void addVetoableChangeListener(const OUString&, const XVetoableChangeListenerRef&) override {}
  void removeVetoableChangeListener(const OUString&, const XVetoableChangeListenerRef&) override {}

 private:
  std::mutex aMutex;
  std::map<std::string, ObxAny> aValues;
  bool bFail = false;
};

// The chain tests' calendar service with server options.
class ProviderService : public ICxAccessProviderService {
 public:
  explicit ProviderService(chaintest::FakeService& service) : rService(service) {}
  CxObjectContainer& GetResources() override { return rService.GetResources(); }
  CxObjectContainer& GetTimeZones() override { return rService.GetTimeZones(); }
  OUString GetHostName() override { return rService.GetHostName(); }
  OUString GetPort() override { return rService.GetPort(); }
  bool CalendarURLToLocalOwnerUid(const OUString& url, OUString& uid) override {
    return rService.CalendarURLToLocalOwnerUid(url, uid);
  }
  void CutPortIfLocalCoreURL(OUString& url) override { rService.CutPortIfLocalCoreURL(url); }
  bool GetCanonicalHostName(const OUString& host, OUString& canonical) override {
    return rService.GetCanonicalHostName(host, canonical);
  }
  XPropertySetRef GetOptions() override;

  // Options whose "CoreReceiveOptions" has "Enable" `enable`.
  void SetReceive(bool enable);
  // Replaces the options (an empty reference: none).
  void SetOptions(const XPropertySetRef& options);

 private:
  chaintest::FakeService& rService;
  std::mutex aMutex;
  XPropertySetRef xOptions;
};

// Request values as a data view hands them on: names not yet translated.
CxPropertyQuery Cond(const char* name, unsigned short op, const CxAny& value);
// All must hold: "StartDate" at or after 2026-01-01, "EndDate" at or before
// 2027-01-01; every kind of query accepts it.
CxPropertySetQuery Window();
CxPropertyNameList NameList(std::initializer_list<const char*> names);

class ProviderWorld : public chaintest::ChainWorld {
 protected:
  // The chain tests' world, the account "interoperability" and options with
  // "Enable" false.
  void SetUpProviders(HpfStoreFileRef file);
  void TearDownProviders();

  // A provider of `type` for `user`; the owner is "owner", for "BusyRanges"
  // its calendar URL; the container is the one of the type (none for
  // unknown types).
  pyx::ORef<CxAccessProvider> Make(const char* user, const char* type, bool inProcess = false,
                                   std::shared_ptr<ICxReplySender> sender = nullptr);
  CxObjectContainer* ContainerOf(const std::string& type) const;

  std::unique_ptr<ProviderService> pProviderService;
};

}  // namespace providertest

#ifdef CX_BINARY_DIR
#include "../../objectmodel/support/store.h"

namespace providertest {

class ProviderTest : public ProviderWorld {
 protected:
  ProviderTest() { SetUpProviders(aStore.Open()); }
  ~ProviderTest() override { TearDownProviders(); }

 private:
  cxtest::TempStore aStore;
};

}  // namespace providertest
#endif
