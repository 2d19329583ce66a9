// The plug-in registry and class factory by name, and the loader of one plug-in module.
// Plug-ins are loaded only from the executable's own folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/critical_section.h"
#include "engine/runtime/plugin_interface.h"
#include "platform/shared_library.h"

namespace orvascoEngine {

class CDllPlugInLoader {
public:
    CDllPlugInLoader() = default;
    virtual ~CDllPlugInLoader();

    // Stores the path as the file name and opens the module; 0, or 1 (logged) on failure.
    virtual int Load(const std::string& path);
    // 0, or 1 when the system refused to close the module.
    virtual int Free();
    virtual std::string GetFileName() const { return m_fileName; }
    virtual platform::SharedLibrary& GetModule() { return m_module; }

    int useCount = 1;

private:
    platform::SharedLibrary m_module;
    std::string m_fileName;
};

// A plug-in path (program text) made absolute against the executable's folder, as the system
// names the file: '\' and '/' both separate, "." steps and empty steps are dropped. Empty for
// a path that leaves that folder (a ".." step, or an absolute path elsewhere), names no file,
// or does not convert to the system's text exactly.
std::string NormalizePlugInPath(const std::string& path);

class CObjectCreater : public IObjectCreater {
public:
    static CObjectCreater* GetInstance();
    static void DestroyInstance();

    CObjectCreater() = default;
    ~CObjectCreater() override;

    IPlugInObject* Create(const std::string& className) override;
    IPlugInObject* Create(const char* className) override;
    int Register(const std::string& className, IObjectFactory* factory) override;
    int Register(const char* className, IObjectFactory* factory) override;
    int LoadPlugIn(const std::string& path) override;
    int LoadPlugIn(const char* path) override;
    int ReleasePlugIn(const std::string& path) override;
    int ReleasePlugIn(const char* path) override;
    void* Alloc(std::size_t size) override;
    void Free(void* p) override;

    int GetPlugInCount();
    // The use count of the plug-in at that path, 0 when it is not loaded.
    int GetUseCount(const std::string& path);

private:
    struct ClassEntry {
        CDllPlugInLoader* owner;
        std::string name;
        std::unique_ptr<IObjectFactory> factory;
    };

    CDllPlugInLoader* Find(const std::string& normalized);

    std::vector<std::unique_ptr<CDllPlugInLoader>> m_plugIns;
    std::vector<std::unique_ptr<ClassEntry>> m_classes;
    CCriticalSection m_lock;
    CDllPlugInLoader* m_pending = nullptr;
};

} // namespace orvascoEngine
