#pragma once

// What the program and its reader of the old engine's files agree on: how a file's
// first bytes tell its format, and the stream in which the reader hands the tables over.

#include <QByteArray>
#include <cstdint>

namespace exchange {

enum class JetKind { None, Jet3, Jet4, Newer };

// What the first bytes of a file say it is.
inline JetKind JetKindOf(const QByteArray& head) {
    if (head.size() < 0x15 || head[0] != 0) return JetKind::None;
    const QByteArray engine = head.mid(4, 15);
    if (engine == "Standard ACE DB") return JetKind::Newer;
    if (engine != "Standard Jet DB") return JetKind::None;
    switch (static_cast<quint8>(head[0x14])) {
        case 0:
            return JetKind::Jet3;
        case 1:
            return JetKind::Jet4;
        default:
            return JetKind::Newer;
    }
}

// The reader's answer, in the machine's own byte order: for each table 'T', its name and
// columns (u32 count; per column a text and the dao::FieldType as u8), the number of rows
// the file says the table has (u32, a hint only), then 'R' and one
// value per column for each row, then 'E'. The stream ends with 'D' when the file was read
// whole; a refused file ends anywhere, even inside a row, with the reason (UTF-8), its
// byte count as u32 and 'X'. A text is a u32 byte count and UTF-8.
namespace wire {
enum Mark : char { Table = 'T', Row = 'R', TableEnd = 'E', Done = 'D', Refused = 'X' };
// A value: one of these, then its payload (8 bytes for Int, Real and Date; a u32 count
// and the bytes for Text and Bytes; nothing for the others).
enum Tag : std::uint8_t { Null, Int, Real, False, True, Date, Text, Bytes };
}  // namespace wire

}  // namespace exchange
