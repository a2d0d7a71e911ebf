/*
 * Saves the engine's current parameter values as a preset file and loads one back as engine edits.
 * A save asks the engine for kDeviceParameterCount values from its first id, has
 * PresetFileFormat::BuildFile turn them into bytes and writes those bytes atomically. A load reads
 * the whole file into memory and has ParseFile check it. Only when that returns kLoaded does it
 * set each record on the engine, and LoadPresetFile wraps this between a pre-load and a post-load
 * notification. Create must run before the manager accepts the application centre's load request;
 * the two message functions turn results into string-table texts.
 */
#include "UI/DriverCommon/PresetManager.h"

#include <exception>
#include <vector>

#include "DeviceControl/GeneratedCode/Engine/Inc/DeviceParameters.h"
#include "RIZozivirod/ControlBase/ControlFactory.h"
#include "RIZozivirod/ControlBase/StringTable.h"
#include "RIZozivirod/Notification/MainNotificationCenter.h"
#include "RIZozivirod/Notification/Notification.h"
#include "RIZozivirod/Notification/NotificationCenter.h"
#include "RIZozivirod/Utilities/Services/ApplicationServices.h"
#include "RIZozivirod/Utilities/Storage/Exception.h"
#include "RIZozivirod/Utilities/Storage/File.h"
#include "UI/DriverCommon/EditorEngine.h"

namespace QV {

WString GetEditorString(const WChar* id) {
    // The application's table; before there is an application, the control factory's.
    WString text;
    if (GetApplicationServices().GetApplicationString(id, text)) {
        return text;
    }
    // Only reached when the application services have no text; with no factory or no table, text
    // stays the empty string it began as.
    if (const RCPtr<LControlFactory> factory = LControlFactory::GetCurrent()) {
        if (const RCPtr<LStringTable> table = factory->GetApplicationStringTable()) {
            table->GetString(id, text);
        }
    }
    return text;
}

LPresetManager::LPresetManager() {
    mHandler = Handler::Create(this);
}

LPresetManager::~LPresetManager() = default;

RCPtr<LPresetManager> LPresetManager::Create() {
    RCPtr<LPresetManager> manager(new LPresetManager());
    // The handler is added before mRegistered is set, so if registration fails and the macro
    // throws, the manager never accepts bound notifications.
    QV_CHECK_RESULT(
        manager->mHandler->AddHandler(&LPresetManager::OnLoadControlPanelSettings,
                                      RCPtr<LNotificationDistributor>(GetMainNotificationCenter()),
                                      u"NID_GLOBAL_LOAD_CONTROL_PANEL_SETTINGS", 0));
    manager->mRegistered = true;
    return manager;
}

int32_t LPresetManager::SavePresetFile(const WString& path) {
    IEditorEngine& engine = GetEditorEngine();
    Array<ParamValue> values;
    // BuildFile refuses the whole set unless exactly kDeviceParameterCount values come back, each
    // a valid record, so a partial or bad engine state is never saved.
    engine.GetParamValues(ParamRange{engine.GetFirstParamID(), kDeviceParameterCount}, values, -1);
    std::vector<uint8_t> bytes;
    if (PresetFileFormat::BuildFile(values, bytes) < 0) {
        return E_FAIL;
    }
    return File::WriteAtomically(path, bytes.data(), static_cast<uint32_t>(bytes.size())) < 0 ? E_FAIL : S_OK;
}

int32_t LPresetManager::LoadPresetFile(const WString& path) {
    // Keeps the manager alive while listeners of the two notifications run, even if one of them
    // drops another reference to it.
    const RCPtr<LPresetManager> hold(this);
    Notify(LNotification::Create(u"NID_PRESETFILE_PRE_LOAD"));
    const int32_t result = ReadPresetFile(path);
    // Sent whatever the result, so a listener that saw pre-load always sees the end; the result
    // travels in LPresetFileLoadNotificationData.
    Notify(LNotification::Create(u"NID_PRESETFILE_POST_LOAD",
                                 RCPtr<LRefCountedObject>(new LPresetFileLoadNotificationData(result))));
    return result;
}

namespace {

// The whole file, or false when it cannot be opened or read or is longer than any preset file.
bool ReadWholePresetFile(const WString& path, std::vector<uint8_t>& bytes) {
    // An exception from opening or reading the file becomes false, which the caller reports as
    // kUnreadable.
    try {
        File file(path, WString(), File::kRead);
        if (!file.IsOpen()) {
            return false;
        }
        const int32_t length = file.GetLength();
        // A negative length means the size could not be read; the cap keeps an oversized file from
        // being allocated before ParseFile could refuse it.
        if (length < 0 || static_cast<uint32_t>(length) > PresetFileFormat::kMaxFileSize) {
            return false;
        }
        bytes.resize(static_cast<size_t>(length));
        uint32_t done = 0;
        // Read may return fewer bytes than asked, so the loop goes on from done until the buffer
        // is full.
        while (done < bytes.size()) {
            const int32_t count =
                file.Read(bytes.data() + done, static_cast<uint32_t>(bytes.size()) - done, -1);
            if (count <= 0) {
                // The file shrank while it was read: what arrived is all there is.
                bytes.resize(done);
                break;
            }
            done += static_cast<uint32_t>(count);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

int32_t LPresetManager::ReadPresetFile(const WString& path) {
    std::vector<uint8_t> bytes;
    if (!ReadWholePresetFile(path, bytes)) {
        return PresetFileFormat::kUnreadable;
    }
    std::vector<PresetFileFormat::Record> records;
    const int32_t result = PresetFileFormat::ParseFile(bytes.data(), bytes.size(), records);
    // On any result but kLoaded, ParseFile leaves records empty and the engine is not touched.
    if (result != PresetFileFormat::kLoaded) {
        return result;
    }
    // Every value goes through the engine like an edit; what the engine refuses changes nothing.
    IEditorEngine& engine = GetEditorEngine();
    for (const PresetFileFormat::Record& record : records) {
        // Records are set in file order, so when a parameter appears twice its later value is set
        // last and remains.
        engine.SetParamValue(ParamDescriptor(record.index), record.value);
    }
    return result;
}

int32_t LPresetManager::OnLoadControlPanelSettings(const RCPtr<LNotificationDistributor>&,
                                                   const RCPtr<LNotification>& notification) {
    // Only a payload that is a WString path is acted on; the load result is not shown, so this
    // route puts up no message box.
    const auto* path = notification ? dynamic_cast<const WString*>(notification->GetParam().Get()) : nullptr;
    if (path != nullptr) {
        LoadPresetFile(WString(*path));
    }
    return 1;
}

int32_t LPresetManager::ShowLoadResultMessage(int32_t result) {
    const WChar* id = nullptr;
    switch (result) {
        case PresetFileFormat::kOlderFile:
            id = u"SETTINGS_FILE_LOAD_OLDER_MESSAGE";
            break;
        case PresetFileFormat::kNewerFile:
            id = u"SETTINGS_FILE_LOAD_NEWER_MESSAGE";
            break;
        case PresetFileFormat::kUnreadable:
            id = u"SETTINGS_FILE_LOAD_CORRUPT_MESSAGE";
            break;
        case PresetFileFormat::kWrongDevice:
            id = u"SETTINGS_FILE_LOAD_WRONG_DEVICE_MESSAGE";
            break;
        // kLoaded and any other value show nothing and return 0.
        default:
            return 0;
    }
    return GetApplicationServices().ShowMessageBox(
        GetEditorString(id), GetEditorString(u"SETTINGS_FILE_LOAD_CAPTION"), MB_OK | MB_ICONERROR);
}

int32_t LPresetManager::ShowSaveFailedMessage() {
    return GetApplicationServices().ShowMessageBox(GetEditorString(u"SETTINGS_FILE_SAVE_FAILED_MESSAGE"),
                                                   GetEditorString(u"SETTINGS_FILE_SAVE_CAPTION"),
                                                   MB_OK | MB_ICONERROR);
}

}  // namespace QV
