/*
 * Creates objects by class name from registered factories, and loads and releases the plug-in
 * modules that register them. LoadPlugIn normalizes the path, opens the module and calls its
 * initialiser, which comes back through Register; m_pending ties the new classes to that module,
 * so that ReleasePlugIn can remove both. Modules are looked up by normalized path, so every lookup
 * has to normalize first. One lock guards both lists. LoadPlugIn returns 0 even when it fails, so
 * its result tells a caller nothing.
 */
#include "engine/runtime/object_creater.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/error_log.h"
#include "engine/core/sjis_text.h"
#include "engine/core/text_util.h"
#include "engine/runtime/singleton.h"
#include "platform/shared_library.h"
#include "platform/text_encoding.h"

namespace orvascoEngine {

// --- loader ---

CDllPlugInLoader::~CDllPlugInLoader()
{
    Free();
}

int CDllPlugInLoader::Load(const std::string& path)
{
    m_fileName = path;
    if (m_module.Open(path) != 0) {
        CErrorLog::Instance().Out(SJIS("CDllPlugInLoader::Load \"%s\"のロードに失敗").c_str(), path.c_str());
        return 1;
    }
    return 0;
}

int CDllPlugInLoader::Free()
{
    return m_module.Close();
}

// --- path ---

std::string NormalizePlugInPath(const std::string& path)
{
    // Split into steps, stepping over double-byte characters whose second byte is '\'.
    std::vector<std::string> steps;
    std::string step;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        // Both bytes are copied together, so the second is not tested as a separator: 0x83 0x5C
        // stays one character although 0x5C alone is a backslash.
        if (IsSjisLeadByte(c) && i + 1 < path.size()) {
            step += path[i];
            step += path[++i];
            continue;
        }
        if (c == '/' || c == '\\') {
            steps.push_back(step);
            step.clear();
        } else {
            step += path[i];
        }
    }
    steps.push_back(step);

    bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\');
    std::string joined;
    for (const std::string& s : steps) {
        // Empty steps come from doubled, leading or trailing separators. Dropping them with "."
        // gives one spelling per path, which Find needs: "plug\\.\a.dll" and "plug/a.dll" both
        // become "/plug/a.dll".
        if (s.empty() || s == ".")
            continue;
        // A parent step refuses the whole path, even where it would lead back into the folder. The
        // empty result means refused to the callers.
        if (s == "..")
            return std::string();
        joined += '/';
        joined += s;
    }
    if (joined.empty())
        return std::string();
    // The executable's folder is kept as the system names it; the given name is program text
    // and converts only when the conversion is exact, so neither can become a look-alike.
    std::string systemJoined;
    if (!platform::Cp932ToUtf8Exact(joined, &systemJoined))
        return std::string();

    std::string folder = platform::ExecutableFolder();
    if (folder.empty())
        return std::string();
    // systemJoined begins with '/', so it can be appended to the folder as it is.
    if (!absolute)
        return folder + systemJoined;
    // An absolute path must name something below the folder. The '/' in the comparison matters:
    // with the folder "/app", "/app/a.dll" passes and "/app2/a.dll" does not.
    if (systemJoined.size() <= folder.size() + 1 || systemJoined.compare(0, folder.size() + 1, folder + "/") != 0)
        return std::string();
    return systemJoined;
}

// --- creator ---

namespace {

CSingletonHolder<CObjectCreater>& CreaterHolder()
{
    // Built on the first call, so it is ready however early in start-up an instance is asked for.
    static CSingletonHolder<CObjectCreater> holder(SingletonLock::ObjectCreater);
    return holder;
}

} // namespace

CObjectCreater* CObjectCreater::GetInstance()
{
    return CreaterHolder().Get();
}

void CObjectCreater::DestroyInstance()
{
    CreaterHolder().Destroy();
}

CObjectCreater::~CObjectCreater()
{
    // Factories may live in the modules: they go first, then the modules.
    m_classes.clear();
    m_plugIns.clear();
}

IPlugInObject* CObjectCreater::Create(const std::string& className)
{
    return Create(className.c_str());
}

IPlugInObject* CObjectCreater::Create(const char* className)
{
    if (!className)
        return nullptr;
    CScopedLock lock(m_lock);
    // The first entry with the name wins, so a later registration of the same name stays hidden
    // until the earlier one is removed. The factory runs with the lock held.
    for (auto& entry : m_classes) {
        if (entry->name == className)
            return entry->factory ? entry->factory->Create() : nullptr;
    }
    return nullptr;
}

int CObjectCreater::Register(const std::string& className, IObjectFactory* factory)
{
    return Register(className.c_str(), factory);
}

int CObjectCreater::Register(const char* className, IObjectFactory* factory)
{
    // Recursive: an initialiser registers on the thread that holds the lock in LoadPlugIn.
    CScopedLock lock(m_lock);
    auto entry = std::make_unique<ClassEntry>();
    // Null outside LoadPlugIn: such a class belongs to no module and is left in place by
    // ReleasePlugIn.
    entry->owner = m_pending;
    entry->name = className ? className : "";
    // The entry takes over the factory, so the caller must not delete it.
    entry->factory.reset(factory);
    m_classes.push_back(std::move(entry));
    return 0;
}

CDllPlugInLoader* CObjectCreater::Find(const std::string& normalized)
{
    // A refused path is empty and must match no module.
    if (normalized.empty())
        return nullptr;
    for (auto& loader : m_plugIns) {
        if (loader->GetFileName() == normalized)
            return loader.get();
    }
    return nullptr;
}

int CObjectCreater::LoadPlugIn(const std::string& path)
{
    return LoadPlugIn(path.c_str());
}

int CObjectCreater::LoadPlugIn(const char* path)
{
    std::string given = path ? path : "";
    std::string normalized = NormalizePlugInPath(given);
    CScopedLock lock(m_lock);
    // A module already loaded only gains a use. Its initialiser is not run again, which would
    // register its classes twice.
    if (CDllPlugInLoader* loaded = Find(normalized)) {
        ++loaded->useCount;
        return 0;
    }
    if (normalized.empty()) {
        // Refused before the system is asked: only the executable's folder is searched.
        CErrorLog::Instance().Out(SJIS("CDllPlugInLoader::Load \"%s\"のロードに失敗").c_str(), given.c_str());
        return 0;
    }
    // Local until the initialiser has run: when opening fails or the symbol is not found, the
    // loader is destroyed on return and its destructor closes the module.
    auto loader = std::make_unique<CDllPlugInLoader>();
    // Must be set before init runs, since Register reads it, and cleared afterwards so that later
    // classes are not counted as this module's.
    m_pending = loader.get();
    if (loader->Load(normalized) == 0) {
        auto init = reinterpret_cast<PlugInInitializer>(loader->GetModule().Symbol(kPlugInInitializerName));
        if (init) {
            init(this);
            m_plugIns.push_back(std::move(loader));
            m_pending = nullptr;
            return 0;
        }
    }
    m_pending = nullptr;
    return 0;
}

int CObjectCreater::ReleasePlugIn(const std::string& path)
{
    return ReleasePlugIn(path.c_str());
}

int CObjectCreater::ReleasePlugIn(const char* path)
{
    std::string normalized = NormalizePlugInPath(path ? path : "");
    CScopedLock lock(m_lock);
    CDllPlugInLoader* loader = Find(normalized);
    if (!loader) {
        CErrorLog::Instance().Out("%s", SJIS("CObjectCreater::ReleasePlugIn 登録されていないPlugInの削除").c_str());
        return 0;
    }
    // The module stays until each load has been matched by a release: after two loads, the first
    // release only lowers the count.
    if (--loader->useCount > 0)
        return 0;
    // The classes go before the loader, because destroying their factories may run code inside the
    // module that the next statement closes.
    m_classes.erase(std::remove_if(m_classes.begin(), m_classes.end(),
                                   [loader](const std::unique_ptr<ClassEntry>& e) { return e->owner == loader; }),
                    m_classes.end());
    m_plugIns.erase(std::find_if(m_plugIns.begin(), m_plugIns.end(),
                                 [loader](const std::unique_ptr<CDllPlugInLoader>& l) { return l.get() == loader; }));
    return 0;
}

void* CObjectCreater::Alloc(std::size_t size)
{
    // The block must come back through Free, because new[] has to be paired with delete[].
    return new std::uint8_t[size];
}

void CObjectCreater::Free(void* p)
{
    delete[] static_cast<std::uint8_t*>(p);
}

int CObjectCreater::GetPlugInCount()
{
    CScopedLock lock(m_lock);
    return static_cast<int>(m_plugIns.size());
}

int CObjectCreater::GetUseCount(const std::string& path)
{
    std::string normalized = NormalizePlugInPath(path);
    CScopedLock lock(m_lock);
    CDllPlugInLoader* loader = Find(normalized);
    // 0 stands both for a path that is not loaded and for one that was refused.
    return loader ? loader->useCount : 0;
}

} // namespace orvascoEngine
