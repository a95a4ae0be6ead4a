-- Reference rows of the delivered database file. The bearing catalogue is
-- loaded from bearings.csv by the generator, and the Version row is set to
-- the program's version at build time.

INSERT INTO Direction (Code, Name) VALUES
    (1, 'Вертикальное'),
    (2, 'Поперечное'),
    (3, 'Осевое'),
    (4, 'ВБ-НБ'),
    (5, 'ЛБ-ПБ'),
    (6, 'Неопределенное');

INSERT INTO Version (Version) VALUES ('0.0.0');
