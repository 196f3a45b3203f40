#pragma once
// The magnetic card reader/writer on the serial port, reached through one of two
// reader libraries: the first family opens the port, reads or writes, and closes it
// (Init_com, Rcard, Wcard, close_com); the second family reaches the reader on its own
// for each call (readcard, writecard). Texts are the stripe's ASCII characters.
//
// The default backend is a simulated reader: the card in it is the stripe file
// "card.txt" in the working folder (the start folder). A read returns its text,
// a write replaces it.
#include <QString>
#include <memory>
#include <stdexcept>

namespace cardreader {

// A reader library or one of its entry points cannot be loaded: the call fails
// as a run-time error and nothing is read or written.
class Unavailable : public std::runtime_error {
 public:
  explicit Unavailable(const QString& library) : std::runtime_error(library.toStdString()), library_(library) {}
  const QString& library() const { return library_; }

 private:
  QString library_;
};

class Reader {
 public:
  virtual ~Reader() = default;
  // ---- first family ----
  // Opens the port described by "1,9600,N,8,1"; 1 = open, anything else a failure code.
  virtual short Init_com(const QString& sett) = 0;
  // Waits for a swipe and leaves the track's text in rdata.
  virtual short Rcard(QString& rdata, short track) = 0;
  // Writes wdata to the track; 1 = written, anything else a failure code.
  virtual short Wcard(QString& wdata, short track) = 0;
  virtual void close_com() = 0;
  // ---- second family ----
  // Reads the track into data1; data2 is the library's own buffer.
  virtual short readcard(short port, short track, QString& data1, QString& data2, short model, short cmto) = 0;
  // Writes data1 to the track; 0 = written, anything else a failure code.
  virtual short writecard(short port, short track, QString& data1, QString& data2, short model, short cmto) = 0;
};

// The reader in use (the simulated one unless another was installed).
Reader& reader();
// Installs another reader (tests); returns the previous one. Null puts the simulated one back.
std::unique_ptr<Reader> setReader(std::unique_ptr<Reader> next);

// The simulated reader: one card whose stripe is a text file.
class SimulatedReader : public Reader {
 public:
  // Failure codes of the simulated reader.
  static constexpr short kBadSettings = 2;  // settings string or port refused
  static constexpr short kNoCard = 3;       // no card in the reader (no file), or port not open
  static constexpr short kWriteFailed = 4;  // the card file could not be written

  // The card file; empty folder means the working folder at the time of the call.
  explicit SimulatedReader(const QString& folder = QString()) : folder_(folder) {}
  QString cardFile() const;

  short Init_com(const QString& sett) override;
  short Rcard(QString& rdata, short track) override;
  short Wcard(QString& wdata, short track) override;
  void close_com() override;
  short readcard(short port, short track, QString& data1, QString& data2, short model, short cmto) override;
  short writecard(short port, short track, QString& data1, QString& data2, short model, short cmto) override;

 private:
  bool readCard(QString& into, int room) const;
  bool writeCard(const QString& text) const;
  QString folder_;
  bool open_ = false;
};

}  // namespace cardreader
