-- The three tables of the payroll (PDKS) database that the system touches, with the
-- same cards as the demo personnel and the payroll item 199 that receives deductions.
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
  id int(11) unsigned NOT NULL auto_increment,
  personel_id int(11) unsigned NOT NULL default 0,
  tarih date default NULL,
  ucret float(12,2) default NULL,
  bordro_id int(11) default NULL,
  PRIMARY KEY (id), KEY personel_id (personel_id, tarih, bordro_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;

INSERT INTO kodlar_bordro (id, aciklama) VALUES
  (100, 'Fazla Mesai'), (150, 'Yol Yardımı'), (199, 'Tuvalet Süre Aşımı Kesintisi'), (200, 'Avans');

INSERT INTO personel_kartlari (id, kartno, adi, soyadi)
SELECT id + 1000, kartno, adi, soyadi FROM sorvani_demo.personel_kartlari;
-- Two persons that exist only in payroll so far: the synchronisation takes them over.
INSERT INTO personel_kartlari (kartno, adi, soyadi) VALUES ('00131', 'Yusuf', 'Korkmaz'), ('00132', 'Melek', 'Tekin');
