#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

struct JpegReading; // libjpeg's state while reading one file

// A JPEG file read with libjpeg: its header, then its rows at one of libjpeg's M/8 scales,
// written straight into a Format_RGB32 image. Unlike Qt's JPEG plugin, it tells a picture
// whose data end before its last row from a whole one: libjpeg only warns of that, paints the
// rows it has no data for grey and carries on to the end, however many rows are left.
class JpegFile
{
public:
    enum class Outcome {
        Whole,    // every row came from the file's data
        CutShort, // the data ended before the rows did: the file was cut, whatever it ends in
        Damaged,  // libjpeg gave up; error() says why
    };

    // Reads the file through its own handle; nothing is read yet.
    explicit JpegFile(const QString& path);
    ~JpegFile();
    JpegFile(const JpegFile&) = delete;
    JpegFile& operator=(const JpegFile&) = delete;

    // Reads the markers up to the first scan: false, with error() saying why, when they don't
    // make a picture.
    bool readHeader();
    QSize size() const;
    // libjpeg then holds every coefficient of the picture in memory while decoding.
    bool progressive() const;
    int components() const;

    // The size libjpeg decodes a picture of `full` pixels at, at `eighths`/8 of it.
    static QSize scaledSize(QSize full, int eighths);

    // Decodes the picture at `eighths`/8 of its size into `image`, a Format_RGB32 image of
    // exactly scaledSize(), top to bottom, each row written once. After each step, `rowsDone`
    // is told how many rows at the top of the image are final. Stops at the first row the data
    // turn out not to reach, so a file that claims far more rows than it holds costs little.
    Outcome decode(int eighths, QImage& image, const std::function<void(int rows)>& rowsDone);

    // Why reading the header or decoding failed, in libjpeg's words.
    QString error() const;

private:
    std::unique_ptr<JpegReading> m_reading;
};
