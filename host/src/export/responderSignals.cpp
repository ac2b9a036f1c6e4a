/*
 * Creates the responder-signal manager by class and records the signals sent through it. The
 * caller fills the export-signal data with Set, then calls SignalResponder; the manager finds that
 * data on its own boss and copies its values into a test record. The two components share nothing
 * but the boss, so the order matters: a signal sent before Set records the data's defaults.
 */
#include "host/IResponderSignalMgr.h"

#include "faults.h"
#include "host/CPMUnknown.h"
#include "host/HostBoss.h"
#include "host/IDocument.h"
#include "host/IExportSignalData.h"

#include <memory>

// The responder-signal manager: a boss with the manager and its export-signal data. No plug-in
// of the system registers a responder, so a signal goes to the test records only.
namespace host {

namespace {

class ExportSignalData final : public CPMUnknown<IExportSignalData> {
public:
    explicit ExportSignalData(IPMUnknown* boss) : CPMUnknown(boss) {}

    void Set(IDocument* doc, const IDFile& file, const PMString& formatName,
             K2::UIFlags flags) override {
        // Replaces the values of the previous signal as a whole, so one boss can serve several
        // signals in turn.
        doc_ = doc;
        file_ = file;
        formatName_ = formatName;
        flags_ = flags;
    }
    IDocument* GetDocument() const override { return doc_; }
    const IDFile& GetFile() const override { return file_; }
    const PMString& GetFormatName() const override { return formatName_; }
    K2::UIFlags GetUIFlags() const override { return flags_; }

private:
    IDocument* doc_ = nullptr; // borrowed for the signal
    IDFile file_;
    PMString formatName_;
    K2::UIFlags flags_ = K2::kSuppressUI;
};

class ResponderSignalMgr final : public CPMUnknown<IResponderSignalMgr> {
public:
    explicit ResponderSignalMgr(IPMUnknown* boss) : CPMUnknown(boss) {}

    void SignalResponder(ServiceID service) override {
        testing::ResponderSignal signal;
        signal.service = service;
        // The data may be absent through a fault switch; the record then keeps its empty defaults
        // and hadData stays false.
        InterfacePtr<IExportSignalData> data(boss());
        if (data) {
            signal.hadData = true;
            // A null document gives a null database while hadData is still true, which tells unset
            // data from missing data.
            signal.db =
                data->GetDocument() == nullptr ? nullptr : data->GetDocument()->GetDataBase();
            signal.file = data->GetFile().path();
            signal.formatName = data->GetFormatName().text();
            signal.uiFlags = data->GetUIFlags();
        }
        detail::noteSignal(std::move(signal));
    }
};

template <typename T>
void destroyComponent(IPMUnknown* component) {
    // T must be the type that was created for this entry, because the pointer is cast back
    // unchecked before it is deleted.
    std::unique_ptr<T> owned(static_cast<T*>(component));
}

InterfacePtr<IPMUnknown> makeResponderSignalMgr() {
    InterfacePtr<IPMUnknown> boss = HostBoss::create(kClass::kResponderSignalMgr);
    auto* hostBoss = static_cast<HostBoss*>(boss.get());
    hostBoss->addImplementation(kIID::kResponderSignalMgr,
                                std::make_unique<ResponderSignalMgr>(boss.get()).release(),
                                &destroyComponent<ResponderSignalMgr>);
    if (!testing::faults().noExportSignalData) {
        hostBoss->addImplementation(kIID::kExportSignalData,
                                    std::make_unique<ExportSignalData>(boss.get()).release(),
                                    &destroyComponent<ExportSignalData>);
    }
    return boss;
}

} // namespace

InterfacePtr<IPMUnknown> CreateObject(ClassID classID) {
    // Looked up before the class is matched, so a test can make the manager itself unavailable.
    if (testing::faults().cannotCreateObject.count(classID) != 0) {
        return {};
    }
    if (classID == kClass::kResponderSignalMgr) {
        return makeResponderSignalMgr();
    }
    return {};
}

} // namespace host
