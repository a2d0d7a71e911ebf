# Test files compiled on their own in the unity build. File-local names are kept apart across a
# target's files (tools/check_file_local_names.py), so only files whose includes would reach the
# files batched after them stand here.
set(UNITY_SEPARATE_TESTS
    # Includes Xlib, whose macros (None, Bool, Status ...) would reach the files batched after it.
    ${CMAKE_CURRENT_SOURCE_DIR}/Platform/Sdl/X11GoneWindowRequest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Platform/Sdl/X11PointerGrab.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Platform/Sdl/X11WindowPixels.cpp
    # Open whole namespaces (using namespace QV or a test-support namespace) or add helpers to a
    # shared test-support namespace: their names (Bytes, Record, Text, Bool ...) would meet the
    # file-local helpers of the files batched with them.
    ${CMAKE_CURRENT_SOURCE_DIR}/Engine/PresetEditorCommon/MidiManagerTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Engine/PresetEditorCommon/ParamCacheTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Engine/PresetEditorCommon/RootModuleEngineTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Engine/PresetEditorCommon/RootModuleTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/RIZozivirod/Utilities/Storage/ParamTypesTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/RIZozivirod/Utilities/Storage/VariantRecordTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/RIZozivirod/Utilities/Storage/VariantTest.cpp
)
