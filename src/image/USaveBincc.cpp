/*
 * Turns the project files into the three bank images and writes them under the project's bin
 * folder. Build_Bank_Images clears this thread's models and reads the files into them, with
 * Read_ParGen first because it is also given the EtherCAT main section and the server model. It
 * then runs each serializer through serialize, which keeps exactly the returned length and turns
 * ImageTooLarge into an ImageError naming the bank and its files. Write_Bank_Files replaces
 * bank1.bin to bank3.bin in that order. Build_And_Write_Banks chains the two, and
 * Create_Bank_Files reports any std::exception as a message.
 */
#include "image/USaveBincc.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "image/EtherCAT_Image.h"
#include "image/OPC_UA_Image.h"
#include "image/ParGen_Block.h"
#include "shell/AtomicFile.h"
#include "shell/Messages.h"
#include "shell/UComon.h"

namespace qs480 {
namespace {

// Shared by Bank_File and Write_Bank_Files, so the folder that gets created is the one the file
// paths point into.
const QString Bin_Folder = QStringLiteral("bin");

// The compiler's models and its three image buffers, kept from one build to the
// next (one set per thread); every build resets the models before it reads, and
// each serializer writes every byte up to the length it returns.
struct Compiler {
    TParGen_Block parGen;
    EtherCAT_Image_Model ethercat;
    TOPC_UA_Server2 server;
    std::array<std::array<std::uint8_t, Image_Buffer_Size>, 3> buffers;
};

Compiler& compiler()
{
    // Allocated on the first call from each thread and freed when that thread ends; make_unique
    // puts the three large buffers on the heap rather than in thread-local storage.
    thread_local const auto instance = std::make_unique<Compiler>();
    return *instance;
}

// For bank 2 with the files a.xml and b.xml, the message ends "in a.xml and b.xml"; the limit it
// quotes is Max_Image_Length, not the buffer size.
QString tooLargeMessage(int bank, std::size_t needed, const QStringList& files)
{
    return QStringLiteral("bank %1 would be %2 bytes, more than the %3 bytes an image can hold; shorten the names or "
                          "initial values in %4")
        .arg(bank)
        .arg(needed)
        .arg(Max_Image_Length)
        .arg(files.join(QStringLiteral(" and ")));
}

// Runs one serializer into its buffer and returns exactly the image's bytes.
template <typename Serialize>
QByteArray serialize(std::span<std::uint8_t> buffer, int bank, const QStringList& sources, Serialize&& run)
{
    std::size_t length = 0;
    try {
        length = run(buffer);
    } catch (const ImageTooLarge& e) {
        // Only ImageTooLarge is translated here; any other exception from the serializer passes
        // through unchanged.
        throw ImageError(tooLargeMessage(bank, e.needed(), sources));
    }
    // Copies only the first length bytes, so bytes that an earlier, longer build left in the
    // reused buffer never reach the image.
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(length));
}

} // namespace

Project_Files Project_Files::Of(const Comon& c)
{
    return {c.ParGen_File, c.EtherCAT_Slave_File, c.EtherCAT_Slave_Group_File, c.OPC_UA_Server_File};
}

Project_Files Project_Files::In_Folder(const QString& projectDir)
{
    Comon c;
    c.Project_Dir = projectDir;
    Set_Files(c);
    return Of(c);
}

Bank_Images Build_Bank_Images(const Project_Files& files, QString decimalPoint)
{
    if (decimalPoint.isEmpty())
        decimalPoint = QLocale().decimalPoint();
    Compiler& m = compiler();

    // The models outlive each build, so they are cleared before any reading; otherwise state from
    // the previous build on this thread would still be in them.
    Reset_ParGen_Block(m.parGen);
    Reset_EtherCAT_Image(m.ethercat);
    Reset_OPC_UA_Image(m.server);
    Read_ParGen(files.ParGen_File, m.parGen, m.ethercat.Main, m.server);
    // Assigned after Read_ParGen, so the bank 1 image carries these device addresses whatever
    // reading left in the two fields.
    m.parGen.Bank2_Add = Bank2_Device_Add;
    m.parGen.Bank3_Add = Bank3_Device_Add;
    Read_OPC_UA(m.server, files.OPC_UA_Server_File, Bank3_Device_Add);
    Read_EtherCAT(m.ethercat, files.EtherCAT_Slave_File, files.EtherCAT_Slave_Group_File, Bank2_Device_Add,
                  decimalPoint);

    Bank_Images images;
    // Bank numbers in messages count from 1, buffers from 0; each serializer starts at offset 0 of
    // its own buffer.
    images.bank[0] = serialize(m.buffers[0], 1, {files.ParGen_File}, [&](std::span<std::uint8_t> buffer) {
        return Serialize_ParGen(m.parGen, 0, buffer, Max_Image_Length);
    });
    images.bank[1] = serialize(m.buffers[1], 2, {files.EtherCAT_Slave_File, files.EtherCAT_Slave_Group_File},
                               [&](std::span<std::uint8_t> buffer) {
                                   return Serialize_EtherCAT(m.ethercat, 0, buffer, Max_Image_Length);
                               });
    // The ParGen file is named as well, because Read_ParGen also filled the server model this bank
    // is built from.
    images.bank[2] = serialize(m.buffers[2], 3, {files.OPC_UA_Server_File, files.ParGen_File}, [&](std::span<std::uint8_t> buffer) {
        return Serialize_OPC_UA(m.server, 0, buffer, Max_Image_Length);
    });
    return images;
}

QString Bank_File(const QString& projectDir, int bank)
{
    return pathJoin(pathJoin(projectDir, Bin_Folder), QStringLiteral("bank%1.bin").arg(bank));
}

void Write_Bank_Files(const QString& projectDir, const Bank_Images& images)
{
    const QString bin = pathJoin(projectDir, Bin_Folder);
    // mkdir runs only when bin is not already a directory. EEXIST is accepted, so a folder created
    // between the check and the call is not an error. errno is read before any other call can
    // change it.
    if (!QFileInfo(bin).isDir() && ::mkdir(QFile::encodeName(bin).constData(), 0777) != 0 && errno != EEXIST)
        throw FileError(bin, QString::fromLocal8Bit(std::strerror(errno)));
    // File i + 1 receives image i, so bank1.bin gets images.bank[0].
    for (int i = 0; i < 3; ++i)
        writeFileAtomically(Bank_File(projectDir, i + 1), images.bank[static_cast<std::size_t>(i)]);
}

Bank_Images Build_And_Write_Banks(const Comon& c)
{
    if (!c.projectOpen())
        throw ImageError(QStringLiteral("no project is open"));
    // The whole build finishes before the first write, so a build error leaves the files
    // untouched; a write error on a later bank leaves the earlier banks already replaced.
    Bank_Images images = Build_Bank_Images(Project_Files::Of(c));
    Write_Bank_Files(c.Project_Dir, images);
    return images;
}

bool Create_Bank_Files(const Comon& c, Messages& messages)
{
    try {
        Build_And_Write_Banks(c);
        return true;
    } catch (const std::exception& e) {
        // what() is taken as UTF-8; exceptions not derived from std::exception are not caught
        // here.
        messages.error(QString::fromStdString(e.what()));
        return false;
    }
}

} // namespace qs480
