-- The three tables of the payroll (PDKS) database that the system touches, with the
-- demo personnel's cards but the newest hire's (00130, not yet in payroll) and two that
-- only payroll has, the payroll item 199 that receives deductions, and an advance of
-- this month that a transfer of this month replaces.
CREATE TABLE personel_kartlari (
  id int(11) unsigned NOT NULL auto_increment,
  kartno varchar(16) NOT NULL default '',
  adi varchar(20) default NULL,
  soyadi varchar(20) default NULL,
  PRIMARY KEY (id), UNIQUE KEY kartno (kartno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

CREATE TABLE kodlar_bordro (
  id int(11) unsigned NOT NULL auto_increment,
  aciklama varchar(50) NOT NULL default '',
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

CREATE TABLE personel_avans (
  personel_id int(11) unsigned NOT NULL default 0,
  tarih date default NULL,
  ucret float(12,2) default NULL,
  bordro_id int(11) default NULL,
  KEY personel_id (personel_id, tarih, bordro_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

INSERT INTO kodlar_bordro (id, aciklama) VALUES
  (100, 'Fazla Mesai'), (150, 'Yol Yardımı'), (199, 'Tuvalet Süre Aşımı Kesintisi'), (200, 'Avans');

INSERT INTO personel_kartlari (id, kartno, adi, soyadi)
SELECT id + 1000, kartno, adi, soyadi FROM sorvani_demo.personel_kartlari WHERE id <> 30;
-- Two persons that exist only in payroll so far: the synchronisation takes them over.
INSERT INTO personel_kartlari (kartno, adi, soyadi) VALUES ('00131', 'Yusuf', 'Korkmaz'), ('00132', 'Melek', 'Tekin');

-- Posted on the 30th of this month (the last day of a shorter one), where a transfer of
-- this month writes; the other payroll item's advance is left alone.
INSERT INTO personel_avans (personel_id, tarih, ucret, bordro_id) VALUES
  (1001, DATE_FORMAT(CURDATE(), '%Y-%m-01') + INTERVAL LEAST(30, DAY(LAST_DAY(CURDATE()))) - 1 DAY, 12.75, 199),
  (1001, DATE_FORMAT(CURDATE(), '%Y-%m-01') + INTERVAL LEAST(30, DAY(LAST_DAY(CURDATE()))) - 1 DAY, 250.00, 200);
