// The image compiler: turns the project files into the three bank images in the
// layout the gateway firmware reads (bank 1 general parameters, bank 2 EtherCAT
// process data, bank 3 OPC UA server) and writes them as "bank1.bin",
// "bank2.bin" and "bank3.bin" into the project's "bin" folder.
#pragma once

#include <array>

#include <QByteArray>
#include <QString>

#include "image/Image_Common.h"

namespace qs480 {

struct Comon;
class Messages;

// The four project files a build reads; any of them may be missing.
struct Project_Files {
    QString ParGen_File;
    QString EtherCAT_Slave_File;
    QString EtherCAT_Slave_Group_File;
    QString OPC_UA_Server_File;

    static Project_Files Of(const Comon& c);                   // the open project's paths
    static Project_Files In_Folder(const QString& projectDir);  // the standard names in a folder
};

struct Bank_Images {
    std::array<QByteArray, 3> bank;  // bank 1, 2 and 3: exactly their bytes
};

// Builds the three images from the project files. Throws ImageError, naming the file
// and what is wrong, for a file that is not well-formed or lacks a section element,
// for more than 256 enabled rows or 16 named groups in an EtherCAT direction, and for
// an image that would pass Max_Image_Length bytes.
// `decimalPoint` is the user's decimal separator for Float32 initial values ("." is
// always accepted as well); empty means that of the current locale.
Bank_Images Build_Bank_Images(const Project_Files& files, QString decimalPoint = {});

// "bin/bank1.bin" and so on inside `projectDir`.
QString Bank_File(const QString& projectDir, int bank);

// Writes the three images into the "bin" folder of `projectDir`, creating the folder
// when it is missing; each file is replaced atomically. Throws FileError.
void Write_Bank_Files(const QString& projectDir, const Bank_Images& images);

// Build and write for the open project. Throws ImageError or FileError; nothing is
// written when the build fails.
Bank_Images Build_And_Write_Banks(const Comon& c);

// The same for a window: a failure is shown as an error box with its message.
// Returns true when the three files were written.
bool Create_Bank_Files(const Comon& c, Messages& messages);

} // namespace qs480
