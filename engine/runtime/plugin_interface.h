// What a plug-in module sees of the program: the object creator it registers its classes
// with. A plug-in exports
//     extern "C" void OrvaDllInitializer(orvascoEngine::IObjectCreater* creater);
// and calls Register there. Only virtual calls cross the boundary, so a plug-in needs no
// engine library.
#pragma once

#include <cstddef>
#include <string>

namespace orvascoEngine {

// Base of every object a registered factory makes.
class IPlugInObject {
public:
    virtual ~IPlugInObject() = default;
};

// Makes one object of a registered class. The creator owns the factory and deletes it
// through the virtual destructor while the plug-in is still loaded.
class IObjectFactory {
public:
    virtual IPlugInObject* Create() = 0;
    virtual ~IObjectFactory() = default;
};

// The usual factory: a new T by its default constructor.
template <class T>
class CObjectFactory final : public IObjectFactory {
public:
    IPlugInObject* Create() override { return new T(); }
};

class IObjectCreater {
public:
    // A new object of the first class registered under that exact name, or null.
    virtual IPlugInObject* Create(const std::string& className) = 0;
    virtual IPlugInObject* Create(const char* className) = 0;
    // Takes ownership of the factory. Names are not checked for duplicates.
    virtual int Register(const std::string& className, IObjectFactory* factory) = 0;
    virtual int Register(const char* className, IObjectFactory* factory) = 0;
    virtual int LoadPlugIn(const std::string& path) = 0;
    virtual int LoadPlugIn(const char* path) = 0;
    virtual int ReleasePlugIn(const std::string& path) = 0;
    virtual int ReleasePlugIn(const char* path) = 0;
    // Memory that either side may free.
    virtual void* Alloc(std::size_t size) = 0;
    virtual void Free(void* p) = 0;
    virtual ~IObjectCreater() = default;
};

// The plug-in's initialiser, looked up by this name.
using PlugInInitializer = void (*)(IObjectCreater* creater);
constexpr const char* kPlugInInitializerName = "OrvaDllInitializer";

} // namespace orvascoEngine
