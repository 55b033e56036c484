// The ESI generator's reading of "ParGen.xml" and "EtherCAT_Slave.xml" (the input
// cut in two at fuzz::File_Separator; an empty part is a missing file) and the
// file it writes, which must be well-formed XML whatever the names hold.
#include <pugixml.hpp>

#include "Fuzz_Support.h"
#include "esi/UEtherCAT_ESI_File.h"
#include "image/USaveBincc.h"
#include "shell/ProjectXml.h"

using namespace qs480;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::quietQt();
    fuzz::scratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Project_Files files = Project_Files::In_Folder(fuzz::scratchDir());
    const std::vector<QByteArray> parts = fuzz::splitInput(data, size, 2);
    fuzz::writeOrRemoveFile(files.ParGen_File, parts[0]);
    fuzz::writeOrRemoveFile(files.EtherCAT_Slave_File, parts[1]);

    ESI_Data esi;
    try {
        esi = Load_ESI_Data(files.ParGen_File, files.EtherCAT_Slave_File);
    } catch (const XmlError&) {
        return 0;
    } catch (const ESI_Source_Error&) {
        return 0;
    }
    const QByteArray text = ESI_Text(esi);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.constData(), static_cast<std::size_t>(text.size()));
    if (!parsed || std::string_view(doc.document_element().name()) != "EtherCATInfo")
        fuzz::fail(QStringLiteral("the ESI file is not well-formed (%1 at byte %2):\n%3")
                       .arg(QString::fromUtf8(parsed.description()))
                       .arg(parsed.offset)
                       .arg(QString::fromUtf8(text)));
    return 0;
}
