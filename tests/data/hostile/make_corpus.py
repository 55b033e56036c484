#!/usr/bin/env python3
"""Writes the committed hostile corpus: one folder per case, each holding the
files a project, the settings and a language bring, damaged in the case's way.
The large cases (deep nesting, 200 MB, 10,000 rows, 1 MB values, a million
lines) are written by the tests themselves into a temporary folder.

Run from this folder: python3 make_corpus.py"""
import os
import random

NAMES = ["Zaroravevo.xml", "ParGen.xml", "EtherCAT_Slave.xml", "EtherCAT_Slave_Group.xml",
         "OPC_UA_Server.xml", "Hostile.lng"]
COMMENT = b"<!--SW_VERSION = 1.001-->"
BOM = b"\xef\xbb\xbf"
PILCROW = "\u00b6".encode()


def put(case, name, data):
    os.makedirs(case, exist_ok=True)
    with open(os.path.join(case, name), "wb") as f:
        f.write(data)


def row_e(enable=b"Y", typ=b"Int16", length=b"2", name=b"In1", init=b""):
    return (b'<row Enable="' + enable + b'" Type="' + typ + b'" Length="' + length + b'" Name="' + name +
            b'" InitValue="' + init + b'" Position="0" BitStart="0" Group="" Mnemonic=""/>')


def row_g(name=b"In", num=b"1"):
    return b'<row Group_Name="' + name + b'" Num_Variables="' + num + b'" Mnemonic=""/>'


def row_o(name=b"Temp", typ=b"Float", pos=b"0"):
    return (b'<row Enable="Y" NodeType="Numeric" Type="' + typ + b'" Position="' + pos +
            b'" StartBit="0" Length="4" Name="' + name +
            b'" ReadWrite="Read/Write" Swap="N" SwapWord="N" SwapAll="N" Mnemonic=""/>')


def settings(proj=b"Hostile", ip=b"10.1.2.3", lang=b"Italian"):
    return (b"<Conf_Settings><lastproj><projectname>" + proj + b"</projectname></lastproj><lastipadd><ipaddress>" +
            ip + b"</ipaddress></lastipadd><lastlang><language>" + lang + b"</language></lastlang><lastinternet>"
            b"<enable_internet>1</enable_internet><enable_update>0</enable_update><enable_jump_field_tables>1"
            b"</enable_jump_field_tables><Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet>"
            b"</Conf_Settings>" + COMMENT)


def pargen(device=b"gateway", slave=b"gw1", port=b"4840", rev=b"3"):
    return (b"<Par_Gen><Eth_Conn_Device_Name>" + device + b"</Eth_Conn_Device_Name><EtherCAT_Slave_Revision_Number>" +
            rev + b"</EtherCAT_Slave_Revision_Number><EtherCAT_Slave_Name>" + slave +
            b"</EtherCAT_Slave_Name><NTP_Poll_Time>60</NTP_Poll_Time><OPC_UA_Server_Port>" + port +
            b"</OPC_UA_Server_Port></Par_Gen>" + COMMENT)


def slave(stom, mtos):
    return (b"<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>" + stom +
            b"</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>" + mtos +
            b"</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave>" + COMMENT)


def group(stom, mtos):
    return (b"<PROFINET_Master_to_Modbus_TCP_Master><Slave_to_Master>" + stom + b"</Slave_to_Master><Master_to_Slave>" +
            mtos + b"</Master_to_Slave></PROFINET_Master_to_Modbus_TCP_Master>" + COMMENT)


def opc(rows):
    return b"<OPC_UA_Server><OPC_UA_Server_Variables>" + rows + b"</OPC_UA_Server_Variables></OPC_UA_Server>" + COMMENT


def quoted(text):
    return PILCROW + text + PILCROW


# empty: every file of zero bytes
for n in NAMES:
    put("empty", n, b"")

# truncated: each a sound file cut in the middle of an element
s = settings()
put("truncated", "Zaroravevo.xml", s[:s.index(b"<ipaddress>") + 14])
p = pargen()
put("truncated", "ParGen.xml", p[:p.index(b"<EtherCAT_Slave_Name>") + 24])
e = slave(row_e() + row_e(typ=b"UInt32", length=b"4", name=b"In2"), row_e(name=b"Out1"))
put("truncated", "EtherCAT_Slave.xml", e[:e.index(b"UInt32") + 3])
g = group(row_g() + row_g(b"In2"), row_g(b"Out"))
put("truncated", "EtherCAT_Slave_Group.xml", g[:g.index(b'"In2"') - 8])
o = opc(row_o() + row_o(b"Temp2"))
put("truncated", "OPC_UA_Server.xml", o[:o.index(b"Temp2") - 30])
put("truncated", "Hostile.lng", BOM + b"STR0 = " + quoted(b"Anfang") + b"\r\nSTR15 = " + PILCROW + b"Neue Konfig")

# not_utf8: well-formed documents whose values hold bytes that are not UTF-8: a
# Latin-1 letter, a lone continuation byte, an overlong form, an encoded surrogate,
# 0xFF 0xFE and a sequence cut short.
bad = [b"Temp\xe9rature", b"x\x80y", b"\xc0\xaf", b"\xed\xa0\x80", b"\xff\xfe", b"ab\xe2\x82"]
put("not_utf8", "Zaroravevo.xml", settings(proj=b"Proj\xe9t\xff", ip=b"192.168.\xc0\xaf.1", lang=b"Fran\xe7ais"))
put("not_utf8", "ParGen.xml", pargen(device=bad[0], slave=bad[3] + bad[4], port=b"48\x8040", rev=bad[5]))
put("not_utf8", "EtherCAT_Slave.xml", slave(
    row_e(name=bad[0], init=bad[1]) + row_e(typ=b"Int16\xff", name=bad[2]) +
    row_e(typ=b"String", length=b"8", name=bad[3], init=bad[0]) +
    row_e(typ=b"Array", length=b"4", name=bad[4], init=b"0A\xe90B"),
    row_e(typ=b"Bool", length=b"1", name=bad[5])))
put("not_utf8", "EtherCAT_Slave_Group.xml", group(row_g(b"Gr\xfcppe", b"2"), row_g(bad[3], b"1\xff")))
put("not_utf8", "OPC_UA_Server.xml", opc(row_o(bad[0]) + row_o(bad[4], typ=b"Fl\xf6at", pos=b"\xc0\xaf")))
# UTF-16 LE by its byte-order mark, with a lone high surrogate and an odd last byte
u16 = ("STR0 = \u00b6Anfang\u00b6\r\nSTR1 = \u00b6".encode("utf-16-le") + b"\x00\xd8" +
       "\u00b6\r\nSTR2 = \u00b6Schritt 2\u00b6\r\n".encode("utf-16-le") + b"\x41")
put("not_utf8", "Hostile.lng", b"\xff\xfe" + u16)

# nul_bytes: NUL bytes inside values, between elements and inside names
s = settings(proj=b"Hos\x00tile")
put("nul_bytes", "Zaroravevo.xml", s[:40] + b"\x00" + s[40:])
put("nul_bytes", "ParGen.xml", pargen(device=b"gate\x00way", slave=b"\x00"))
put("nul_bytes", "EtherCAT_Slave.xml", slave(row_e(name=b"In\x001") + b"\x00" + row_e(), row_e(typ=b"Int\x0016")))
put("nul_bytes", "EtherCAT_Slave_Group.xml", group(row_g(b"G\x00", b"1"), b"\x00\x00" + row_g()))
put("nul_bytes", "OPC_UA_Server.xml", opc(row_o(b"T\x00emp") + b"\x00"))
put("nul_bytes", "Hostile.lng", BOM + b"STR0 = " + quoted(b"Beg\x00in") + b"\nSTR\x001 = " + quoted(b"x") +
    b"\n\x00\x00\x00STR2 = " + quoted(b"Step two") + b"\n")


# entity_bomb: an internal DTD whose entity would expand to 10^9 copies of "lol",
# referenced in values
def dtd(root):
    entities = b'<!ENTITY lol0 "lol">' + b"".join(
        b'<!ENTITY lol%d "%s">' % (i, (b"&lol%d;" % (i - 1)) * 10) for i in range(1, 10))
    return b"<!DOCTYPE " + root + b" [" + entities + b"]>"


put("entity_bomb", "Zaroravevo.xml", dtd(b"Conf_Settings") + settings(proj=b"&lol9;", ip=b"&lol9;"))
put("entity_bomb", "ParGen.xml", dtd(b"Par_Gen") + pargen(device=b"&lol9;", slave=b"&lol9;&lol9;"))
put("entity_bomb", "EtherCAT_Slave.xml", dtd(b"EtherCAT_Slave") + slave(
    row_e(typ=b"String", length=b"8", name=b"&lol9;", init=b"&lol9;"), row_e(name=b"&lol9;")))
put("entity_bomb", "EtherCAT_Slave_Group.xml",
    dtd(b"PROFINET_Master_to_Modbus_TCP_Master") + group(row_g(b"&lol9;"), row_g(b"&lol9;")))
put("entity_bomb", "OPC_UA_Server.xml", dtd(b"OPC_UA_Server") + opc(row_o(b"&lol9;")))
put("entity_bomb", "Hostile.lng", BOM + dtd(b"lng") + b"\r\nSTR0 = " + quoted(b"&lol9;") + b"\r\n")

# traversal: a settings file that names a project and a language outside their folders
put("traversal", "Zaroravevo.xml", settings(proj=b"../../..", lang=b"../../outside/Hostile"))

# garbage: random bytes, 2 KiB a file, from a fixed seed
rnd = random.Random(480)
for n in NAMES:
    put("garbage", n, bytes(rnd.randrange(256) for _ in range(2048)))
