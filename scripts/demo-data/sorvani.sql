-- Demo data of the shared database: two working groups and a trial group, four day
-- types with windows of both kinds and breaks, plans for the current and the next
-- month, 31 personnel with wages and codes, three doors with entry and exit terminals
-- and a few personal exceptions. The trial card 00900 (enroll number 900) belongs to
-- a group whose plan lets it in at any hour of every day, so a demo works at night and
-- on Sundays too.
-- The terminals listen on 127.0.0.1:4371-4376 (the terminal simulator of the demo).

INSERT INTO kodlar_sirket (id, aciklama) VALUES (1, 'Zentravo Tekstil A.Ş.'), (2, 'Zentravo Lojistik Ltd.');
INSERT INTO kodlar_departman (id, aciklama) VALUES (1, 'Üretim'), (2, 'Kalite Kontrol'), (3, 'Sevkiyat'), (4, 'İdari İşler');
INSERT INTO kodlar_bolum (id, aciklama) VALUES (1, 'Dokuma'), (2, 'Boyahane'), (3, 'Konfeksiyon'), (4, 'Depo');

INSERT INTO grup (id, aciklama) VALUES (1, 'Üretim Vardiyası'), (2, 'Ofis Personeli'), (3, 'Deneme Grubu');

INSERT INTO gun (id, aciklama, gun_donum) VALUES
  (1, 'Hafta İçi Üretim', '06:00:00'), (2, 'Hafta İçi Ofis', '06:00:00'), (3, 'Cumartesi Yarım Gün', '06:00:00'),
  (4, 'Her Saat Açık', '00:00:00');

-- tip 1: by number of entries; tip 2: by total time.
INSERT INTO gun_detay (gun_id, tip, basla, bitis, sure, giris_sayisi) VALUES
  (1, 1, '08:00:00', '09:59:00', '00:00:00', 2),
  (1, 2, '10:00:00', '11:59:00', '00:15:00', 0),
  (1, 2, '13:00:00', '15:29:00', '00:20:00', 0),
  (1, 1, '15:30:00', '17:59:00', '00:00:00', 2),
  (2, 2, '08:30:00', '12:29:00', '00:25:00', 0),
  (2, 2, '13:30:00', '18:00:00', '00:25:00', 0),
  (3, 1, '08:00:00', '12:59:00', '00:00:00', 3),
  (4, 1, '00:00:00', '23:59:00', '00:10:00', 500);

INSERT INTO mola (gun_id, basla, bitis) VALUES
  (1, '10:00:00', '10:15:00'), (1, '12:00:00', '12:59:00'), (1, '15:30:00', '15:45:00'),
  (2, '12:30:00', '13:29:00'),
  (3, '10:30:00', '10:45:00');

-- Plans: from the first of last month to the end of next month. Weekdays get the
-- group's weekday type, Saturdays the half day, Sundays no plan; the trial group has
-- its open day every day.
INSERT INTO plan (grup_id, tarih, gun_id)
WITH RECURSIVE days(d) AS (
  SELECT DATE_FORMAT(CURDATE() - INTERVAL 1 MONTH, '%Y-%m-01')
  UNION ALL SELECT d + INTERVAL 1 DAY FROM days WHERE d < LAST_DAY(CURDATE() + INTERVAL 1 MONTH)
)
SELECT g.id, days.d, CASE WHEN g.id = 3 THEN 4 WHEN DAYOFWEEK(days.d) = 7 THEN 3 WHEN g.id = 1 THEN 1 ELSE 2 END
FROM days CROSS JOIN grup g
WHERE DAYOFWEEK(days.d) <> 1 OR g.id = 3
ORDER BY days.d, g.id;

INSERT INTO personel_kartlari
  (id, kartno, adi, soyadi, sirket_kod, bolum_kod, departman_kod, hesap_kod, saatucreti_1, saatucreti_2, saatucreti_3, durumkodu)
VALUES
  (1, '00101', 'Ahmet', 'Yılmaz', 1, 1, 1, 1, 42.50, 0, 0, 0),
  (2, '00102', 'Ayşe', 'Kaya', 1, 1, 1, 1, 42.50, 0, 0, 0),
  (3, '00103', 'Mehmet', 'Demir', 1, 2, 1, 1, 45.00, 0, 0, 0),
  (4, '00104', 'Fatma', 'Çelik', 1, 2, 1, 1, 45.00, 0, 0, 0),
  (5, '00105', 'Mustafa', 'Şahin', 1, 3, 1, 1, 40.00, 0, 0, 0),
  (6, '00106', 'Emine', 'Yıldız', 1, 3, 1, 1, 40.00, 0, 0, 0),
  (7, '00107', 'Ali', 'Yıldırım', 1, 1, 1, 1, 42.50, 0, 0, 0),
  (8, '00108', 'Hatice', 'Öztürk', 1, 1, 1, 1, 42.50, 0, 0, 0),
  (9, '00109', 'Hüseyin', 'Aydın', 1, 2, 1, 1, 45.00, 0, 0, 0),
  (10, '00110', 'Zeynep', 'Özdemir', 1, 2, 1, 1, 45.00, 0, 0, 0),
  (11, '00111', 'İbrahim', 'Arslan', 1, 3, 1, 1, 40.00, 0, 0, 0),
  (12, '00112', 'Elif', 'Doğan', 1, 3, 1, 1, 40.00, 0, 0, 0),
  (13, '00113', 'Hasan', 'Kılıç', 1, 1, 2, 1, 48.00, 0, 0, 0),
  (14, '00114', 'Merve', 'Aslan', 1, 1, 2, 1, 48.00, 0, 0, 0),
  (15, '00115', 'Osman', 'Çetin', 1, 2, 2, 1, 48.00, 0, 0, 0),
  (16, '00116', 'Esra', 'Kara', 1, 2, 2, 1, 48.00, 0, 0, 0),
  (17, '00117', 'Murat', 'Koç', 2, 4, 3, 1, 38.75, 0, 0, 0),
  (18, '00118', 'Büşra', 'Kurt', 2, 4, 3, 1, 38.75, 0, 0, 0),
  (19, '00119', 'Ramazan', 'Özkan', 2, 4, 3, 1, 38.75, 0, 0, 0),
  (20, '00120', 'Gül', 'Şimşek', 2, 4, 3, 1, 38.75, 0, 0, 0),
  (21, '00121', 'Kemal', 'Polat', 1, 3, 4, 2, 90.00, 0, 0, 0),
  (22, '00122', 'Sibel', 'Erdoğan', 1, 3, 4, 2, 85.00, 0, 0, 0),
  (23, '00123', 'Cengiz', 'Güneş', 1, 3, 4, 2, 95.00, 0, 0, 0),
  (24, '00124', 'Derya', 'Aksoy', 1, 3, 4, 2, 80.00, 0, 0, 0),
  (25, '00125', 'Serkan', 'Bulut', 2, 4, 4, 2, 75.00, 0, 0, 0),
  (26, '00126', 'Özlem', 'Turan', 2, 4, 4, 2, 75.00, 0, 0, 0),
  (27, '00127', 'Burak', 'Ünal', 1, 1, 2, 2, 70.00, 0, 0, 0),
  (28, '00128', 'Çiğdem', 'Acar', 1, 1, 2, 2, 70.00, 0, 0, 0),
  (29, '00129', 'Tolga', 'Işık', 1, 2, 4, 2, 110.00, 0, 0, 0),
  (30, '00130', 'Şule', 'Uçar', 1, 2, 4, 2, 105.00, 0, 0, 0),
  (31, '00900', 'Deneme', 'Kartı', 1, 1, 4, 3, 60.00, 0, 0, 0);

INSERT INTO cihazlar (id, cihazno, makineno, portno, baudrate, ipadres, ipport, durum, cihazadi, baglantitipi, cihazadres, aktif, denemesayisi) VALUES
  (1, 1, 1, 1, 5, '127.0.0.1', 4371, 0, 'Zemin Kat Giriş', 1, NULL, 1, 0),
  (2, 2, 1, 1, 5, '127.0.0.1', 4372, 0, 'Zemin Kat Çıkış', 1, NULL, 1, 0),
  (3, 3, 1, 1, 5, '127.0.0.1', 4373, 0, '1. Kat Giriş', 1, NULL, 1, 0),
  (4, 4, 1, 1, 5, '127.0.0.1', 4374, 0, '1. Kat Çıkış', 1, NULL, 1, 0),
  (5, 5, 1, 1, 5, '127.0.0.1', 4375, 0, 'Ofis Katı Giriş', 1, NULL, 1, 0),
  (6, 6, 1, 1, 5, '127.0.0.1', 4376, 0, 'Ofis Katı Çıkış', 1, NULL, 1, 0);

INSERT INTO kapilar (id, kapiadi, giris_cihaz_id, cikis_cihaz_id) VALUES
  (1, 'Zemin Kat WC', 1, 2), (2, '1. Kat WC', 3, 4), (3, 'Ofis Katı WC', 5, 6);

-- Personal exceptions: today and tomorrow, a wider allowance for three persons.
INSERT INTO ozel_plan (personel_id, tip, basla, bitis, sure, giris_sayisi, tarih, ozelizin) VALUES
  (3, 2, '08:00:00', '11:59:00', '00:40:00', 0, CURDATE(), 0),
  (6, 1, '13:00:00', '17:59:00', '00:00:00', 5, CURDATE(), 0),
  (22, 2, '08:30:00', '12:29:00', '00:45:00', 0, CURDATE() + INTERVAL 1 DAY, 0);

-- Visits since the first of last month up to yesterday, so that the reports and the PDKS
-- transfer have something to show: two to four allowed visits a working day for each
-- realistic card, at times inside the group's windows, mostly short, now and then long
-- enough to cost something. Spread by a hash of card, day and visit, so a reset gives
-- the same rows.
INSERT INTO personel_giriscikis
  (personel_id, kartno, tarih, giris_saat, cikis_saat, giris_izin, cihaz, kapi, cikisvarmi, ellegiris, ellecikis, mesaj)
WITH RECURSIVE days(d) AS (
  SELECT DATE_FORMAT(CURDATE() - INTERVAL 1 MONTH, '%Y-%m-01')
  UNION ALL SELECT d + INTERVAL 1 DAY FROM days WHERE d < CURDATE() - INTERVAL 1 DAY
), visits(k) AS (
  SELECT 1 UNION ALL SELECT k + 1 FROM visits WHERE k < 4
), v AS (
  SELECT p.id, p.kartno, days.d, visits.k, DAYOFWEEK(days.d) = 7 AS saturday,
         CRC32(CONCAT(p.id, '/', days.d, '/', visits.k)) AS h,
         2 + CRC32(CONCAT(p.id, '/', days.d)) % 3 AS n
  FROM personel_kartlari p CROSS JOIN days CROSS JOIN visits
  WHERE p.id <= 30 AND DAYOFWEEK(days.d) <> 1
), t AS (
  SELECT id, kartno, d, h,
         IF(saturday, ELT(k, 490, 560, 630, 700) + h % 50, ELT(k, 510, 640, 820, 930) + h % 70) AS entry,
         3 + (h DIV 7) % 14 + IF((h DIV 11) % 9 = 0, 18, 0) AS minutes
  FROM v WHERE k <= n
)
SELECT id, kartno, d, SEC_TO_TIME(60 * entry), SEC_TO_TIME(60 * (entry + minutes)), 1, 0, 1 + h % 3, 1, 0, 0, 7
FROM t ORDER BY d, entry, id;
