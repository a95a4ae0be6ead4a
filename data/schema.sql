-- Schema of the delivered database file Korvanta.mdb.
--
-- Column types use the old engine's names (BYTE, SHORT, LONG, SINGLE, DOUBLE,
-- DATETIME, TEXT(n), BOOLEAN, LONGBINARY); the engine layer reads values by
-- them. Dates are ISO 8601 text, booleans 0/1.
--
-- Every text column is COLLATE NOCASE: the program replaces that collation on
-- each connection by a Russian case-insensitive one. No index is built on a
-- text column, since other tools opening the file sort NOCASE by ASCII only
-- and would see such an index as corrupt.
--
-- The program never creates or alters a table, so every default the code
-- relies on lives here. AutoNumber keys use AUTOINCREMENT: a key is never
-- reused, and a new row always gets the highest key of its table.

-- One row per job (and carrier rows of hand-entered coefficient sets).
-- A job is written with Remark, Men, Stancia, Agregat, Type and Date only;
-- the defaults complete it: points named 1..8, eight distinct colours,
-- solid lines of width 1, all points shown, no limit circle shown.
-- Column order after Key matches the column list used when a job is copied.
CREATE TABLE Config (
    Key INTEGER PRIMARY KEY AUTOINCREMENT,
    Remark TEXT(255) COLLATE NOCASE,
    Men LONG,
    Stancia LONG,
    Agregat LONG,
    Type LONG,
    Date DATETIME,
    Name1 TEXT(50) COLLATE NOCASE DEFAULT '1',
    Name2 TEXT(50) COLLATE NOCASE DEFAULT '2',
    Name3 TEXT(50) COLLATE NOCASE DEFAULT '3',
    Name4 TEXT(50) COLLATE NOCASE DEFAULT '4',
    Name5 TEXT(50) COLLATE NOCASE DEFAULT '5',
    Name6 TEXT(50) COLLATE NOCASE DEFAULT '6',
    Name7 TEXT(50) COLLATE NOCASE DEFAULT '7',
    Name8 TEXT(50) COLLATE NOCASE DEFAULT '8',
    Style1 LONG DEFAULT 1,
    Style2 LONG DEFAULT 1,
    Style3 LONG DEFAULT 1,
    Style4 LONG DEFAULT 1,
    Style5 LONG DEFAULT 1,
    Style6 LONG DEFAULT 1,
    Style7 LONG DEFAULT 1,
    Style8 LONG DEFAULT 1,
    Visible1 BOOLEAN NOT NULL DEFAULT 1,
    Visible2 BOOLEAN NOT NULL DEFAULT 1,
    Visible3 BOOLEAN NOT NULL DEFAULT 1,
    Visible4 BOOLEAN NOT NULL DEFAULT 1,
    Visible5 BOOLEAN NOT NULL DEFAULT 1,
    Visible6 BOOLEAN NOT NULL DEFAULT 1,
    Visible7 BOOLEAN NOT NULL DEFAULT 1,
    Visible8 BOOLEAN NOT NULL DEFAULT 1,
    Color1 LONG DEFAULT 8388608,
    Color2 LONG DEFAULT 255,
    Color3 LONG DEFAULT 16711680,
    Color4 LONG DEFAULT 65280,
    Color5 LONG DEFAULT 8421631,
    Color6 LONG DEFAULT 4227072,
    Color7 LONG DEFAULT 65535,
    Color8 LONG DEFAULT 16711935,
    Width1 LONG DEFAULT 1,
    Width2 LONG DEFAULT 1,
    Width3 LONG DEFAULT 1,
    Width4 LONG DEFAULT 1,
    Width5 LONG DEFAULT 1,
    Width6 LONG DEFAULT 1,
    Width7 LONG DEFAULT 1,
    Width8 LONG DEFAULT 1,
    ScaleName1 TEXT(50) COLLATE NOCASE,
    ScaleColor1 LONG,
    ScaleWidth1 LONG,
    ScaleStyle1 LONG,
    ScaleValue1 SINGLE,
    ScaleView1 BOOLEAN NOT NULL DEFAULT 0,
    ScaleName2 TEXT(50) COLLATE NOCASE,
    ScaleColor2 LONG,
    ScaleWidth2 LONG,
    ScaleStyle2 LONG,
    ScaleValue2 SINGLE,
    ScaleView2 BOOLEAN NOT NULL DEFAULT 0,
    ScaleName3 TEXT(50) COLLATE NOCASE,
    ScaleColor3 LONG,
    ScaleWidth3 LONG,
    ScaleStyle3 LONG,
    ScaleValue3 SINGLE,
    ScaleView3 BOOLEAN NOT NULL DEFAULT 0,
    ScaleName4 TEXT(50) COLLATE NOCASE,
    ScaleColor4 LONG,
    ScaleWidth4 LONG,
    ScaleStyle4 LONG,
    ScaleValue4 SINGLE,
    ScaleView4 BOOLEAN NOT NULL DEFAULT 0,
    ScaleName5 TEXT(50) COLLATE NOCASE,
    ScaleColor5 LONG,
    ScaleWidth5 LONG,
    ScaleStyle5 LONG,
    ScaleValue5 SINGLE,
    ScaleView5 BOOLEAN NOT NULL DEFAULT 0,
    Picture LONGBINARY
);

-- Reference book of specialists.
CREATE TABLE Men (
    Code INTEGER PRIMARY KEY AUTOINCREMENT,
    Name TEXT(255) COLLATE NOCASE
);

-- Reference book of stations.
CREATE TABLE Stancia (
    Code INTEGER PRIMARY KEY AUTOINCREMENT,
    Name TEXT(255) COLLATE NOCASE
);

-- Reference book of units.
CREATE TABLE Agregat (
    Code INTEGER PRIMARY KEY AUTOINCREMENT,
    Name TEXT(255) COLLATE NOCASE
);

-- Unit types: bearing spans, shaft-line layout, generator spokes, picture.
-- A row added with its Name only must be drawable, hence the zero defaults.
CREATE TABLE Type (
    Code INTEGER PRIMARY KEY AUTOINCREMENT,
    Name TEXT(255) COLLATE NOCASE,
    L1 DOUBLE DEFAULT 0,
    L2 DOUBLE DEFAULT 0,
    L3 DOUBLE DEFAULT 0,
    L4 DOUBLE DEFAULT 0,
    L5 DOUBLE DEFAULT 0,
    L6 DOUBLE DEFAULT 0,
    L7 DOUBLE DEFAULT 0,
    Direction LONG DEFAULT 0,
    PZ LONG DEFAULT 0,
    SpicaN LONG DEFAULT 0,
    SpicaF LONG DEFAULT 0,
    SpicaD LONG DEFAULT 0,
    Picture LONGBINARY
);

-- Names of the six measurement directions.
CREATE TABLE Direction (
    Code LONG PRIMARY KEY NOT NULL,
    Name TEXT(50) COLLATE NOCASE
);

-- Job data tables. N comes first and the data fields follow in their fixed
-- order: a paste writes its columns by position after N, and a job copy
-- inserts by position. Key has no default on purpose: the copy inserts rows
-- without Key and then claims exactly the rows whose Key is Null.

CREATE TABLE Vectors (
    N LONG,
    A1 SINGLE DEFAULT 0,
    F1 LONG DEFAULT 0,
    A2 SINGLE DEFAULT 0,
    F2 LONG DEFAULT 0,
    A3 SINGLE DEFAULT 0,
    F3 LONG DEFAULT 0,
    A4 SINGLE DEFAULT 0,
    F4 LONG DEFAULT 0,
    A5 SINGLE DEFAULT 0,
    F5 LONG DEFAULT 0,
    A6 SINGLE DEFAULT 0,
    F6 LONG DEFAULT 0,
    A7 SINGLE DEFAULT 0,
    F7 LONG DEFAULT 0,
    A8 SINGLE DEFAULT 0,
    F8 LONG DEFAULT 0,
    View BOOLEAN NOT NULL DEFAULT 1,
    Direction BYTE,
    Key LONG
);

CREATE TABLE Mode (
    N LONG,
    Param1 SINGLE,
    Param2 SINGLE,
    Param3 SINGLE,
    Param4 SINGLE,
    Param5 SINGLE,
    Param6 SINGLE,
    Param7 SINGLE,
    Param8 SINGLE,
    Param9 SINGLE,
    Param10 SINGLE,
    Param11 SINGLE,
    Param12 SINGLE,
    Param13 SINGLE,
    Param14 SINGLE,
    Param15 SINGLE,
    Param16 SINGLE,
    Param17 SINGLE,
    Param18 SINGLE,
    Param19 SINGLE,
    Param20 SINGLE,
    Param21 SINGLE,
    Param22 SINGLE,
    Param23 SINGLE,
    Param24 SINGLE,
    Param25 SINGLE,
    Param26 SINGLE,
    Time TEXT(50) COLLATE NOCASE,
    Mode TEXT(255) COLLATE NOCASE,
    Key LONG
);

CREATE TABLE Gruz (
    N LONG,
    P TEXT(50) COLLATE NOCASE,
    Massa LONG DEFAULT 0,
    F LONG DEFAULT 0,
    Prim TEXT(255) COLLATE NOCASE,
    Key LONG
);

CREATE TABLE Chuv (
    N LONG,
    P TEXT(50) COLLATE NOCASE,
    A1 DOUBLE DEFAULT 0,
    F1 LONG DEFAULT 0,
    A2 DOUBLE DEFAULT 0,
    F2 LONG DEFAULT 0,
    A3 DOUBLE DEFAULT 0,
    F3 LONG DEFAULT 0,
    A4 DOUBLE DEFAULT 0,
    F4 LONG DEFAULT 0,
    A5 DOUBLE DEFAULT 0,
    F5 LONG DEFAULT 0,
    A6 DOUBLE DEFAULT 0,
    F6 LONG DEFAULT 0,
    A7 DOUBLE DEFAULT 0,
    F7 LONG DEFAULT 0,
    A8 DOUBLE DEFAULT 0,
    F8 LONG DEFAULT 0,
    Status TEXT(50) COLLATE NOCASE,
    Direction BYTE,
    Key LONG
);

CREATE TABLE Speed (
    N LONG,
    P1 SINGLE,
    P2 SINGLE,
    P3 SINGLE,
    P4 SINGLE,
    P5 SINGLE,
    P6 SINGLE,
    P7 SINGLE,
    P8 SINGLE,
    Direction BYTE,
    Key LONG
);

CREATE TABLE LowFreq (
    N LONG,
    P1 SINGLE,
    P2 SINGLE,
    P3 SINGLE,
    P4 SINGLE,
    P5 SINGLE,
    P6 SINGLE,
    P7 SINGLE,
    P8 SINGLE,
    Direction BYTE,
    Key LONG
);

CREATE TABLE HighFreq (
    N LONG,
    P1 SINGLE,
    P2 SINGLE,
    P3 SINGLE,
    P4 SINGLE,
    P5 SINGLE,
    P6 SINGLE,
    P7 SINGLE,
    P8 SINGLE,
    Direction BYTE,
    Key LONG
);

-- Every job query selects by Key and orders by N.
CREATE INDEX Vectors_Key_N ON Vectors (Key, N);
CREATE INDEX Mode_Key_N ON Mode (Key, N);
CREATE INDEX Gruz_Key_N ON Gruz (Key, N);
CREATE INDEX Chuv_Key_N ON Chuv (Key, N);
CREATE INDEX Speed_Key_N ON Speed (Key, N);
CREATE INDEX LowFreq_Key_N ON LowFreq (Key, N);
CREATE INDEX HighFreq_Key_N ON HighFreq (Key, N);

-- Scratch tables of the calculations and the shared run pairs (no Key).

-- A phase is not written where its amplitude is 0: no default, so it stays empty.
CREATE TABLE Prirar (
    N LONG,
    M LONG,
    A1 SINGLE,
    F1 LONG,
    A2 SINGLE,
    F2 LONG,
    A3 SINGLE,
    F3 LONG,
    A4 SINGLE,
    F4 LONG,
    A5 SINGLE,
    F5 LONG,
    A6 SINGLE,
    F6 LONG,
    A7 SINGLE,
    F7 LONG,
    A8 SINGLE,
    F8 LONG
);

CREATE TABLE PrirarMax (
    P TEXT(50) COLLATE NOCASE,
    N LONG,
    M LONG,
    A SINGLE,
    F LONG
);

-- A cell that is not written must stay empty: no defaults.
CREATE TABLE Corelation (
    Param TEXT(100) COLLATE NOCASE,
    P1 DOUBLE,
    P2 DOUBLE,
    P3 DOUBLE,
    P4 DOUBLE,
    P5 DOUBLE,
    P6 DOUBLE,
    P7 DOUBLE,
    P8 DOUBLE
);

CREATE TABLE Zakaz (
    N LONG,
    M LONG
);

-- Exactly one row; start-up overwrites it.
CREATE TABLE Version (
    Version TEXT(50) COLLATE NOCASE
);

-- Rolling-bearing catalogue, read only; filled from bearings.csv at build time.
CREATE TABLE Bearning (
    Code LONG PRIMARY KEY NOT NULL,
    Name TEXT(50) COLLATE NOCASE,
    Dnk DOUBLE,
    Dvk DOUBLE,
    Ntk LONG,
    Dtk DOUBLE,
    Uob DOUBLE,
    Fnk DOUBLE,
    Fvk DOUBLE,
    Ftk DOUBLE,
    Fsp DOUBLE
);
