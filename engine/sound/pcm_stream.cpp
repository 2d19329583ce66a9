#include "engine/sound/pcm_stream.h"

#include "engine/files/data_file.h"
#include "engine/files/key_value_store.h"
#include "engine/runtime/object_creater.h"
#include "engine/sound/compressed_stream.h"
#include "engine/sound/wave_stream.h"

namespace orvascoEngine {

CPcmStreamFactory::CPcmStreamFactory() : m_classTable(make_ref<CKeyValueStore>()) {}

CPcmStreamFactory::~CPcmStreamFactory() = default;

CKeyValueStore& CPcmStreamFactory::GetClassTable()
{
    return *m_classTable;
}

ref_ptr<IPcmStream> CPcmStreamFactory::CreateStream(const std::string& fileName)
{
    std::string name = NormalizePath(fileName);
    std::string ext = GetFileExtension(name);
    ToLowerSjis(&ext);

    if (ext == "wav") {
        ref_ptr<IPcmStream> stream(new CWaveStream(), true);
        const int opened = stream->Open(name.c_str());
        if (opened == 0)
            return stream;
        // Refused for its size (logged): no other decoder reads it either.
        if (opened == CDataFile::kTooLarge)
            return ref_ptr<IPcmStream>(new CSilentStream(), true);
    }
    std::string className;
    if (!ext.empty() && m_classTable->Get(ext, &className) == 0) {
        IPlugInObject* object = CObjectCreater::GetInstance()->Create(className);
        if (auto* plugged = dynamic_cast<IPcmStream*>(object)) {
            ref_ptr<IPcmStream> stream(plugged, true);
            // A plug-in reads files from disk only: it is handed the file the game opened
            // (or, for a file found in a folder archive, a disk copy), which the stream has
            // read whole by the time Open returns (both go with Close). A file the game
            // cannot read is never named to it: the plug-in would look its path up itself.
            CDataFile source;
            source.SetSizeLimit(kMaxTrackFileBytes);
            const int read = source.Read(name);
            const int opened = read == 0 && source.CreateTemporary(false) == 0 ? stream->Open(source.GetName().c_str())
                                                                              : 1;
            source.Close();
            if (opened == 0)
                return stream;
            // Refused for its size (logged): no other decoder reads it either.
            if (read == CDataFile::kTooLarge)
                return ref_ptr<IPcmStream>(new CSilentStream(), true);
        } else {
            delete object;
        }
    }
    {
        ref_ptr<IPcmStream> stream(new CACMStream(), true);
        if (stream->Open(name.c_str()) == 0)
            return stream;
    }
    return ref_ptr<IPcmStream>(new CSilentStream(), true);
}

} // namespace orvascoEngine
