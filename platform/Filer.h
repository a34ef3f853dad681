// The hook through which an object streams properties that are not published.
//
// An object's DefineProperties declares each such property to the filer with a reader, a writer
// and whether it has data. The form reader's filer runs the reader of the one property it is
// looking for; the form writer's filer runs the writer of every property that has data, after
// the published properties, in the order declared.
#pragma once

#include <functional>
#include <string>

#include "platform/FormTree.h"
#include "platform/Streams.h"

class TFiler {
 public:
  virtual ~TFiler() = default;

  // A property of any value type: the reader gets the value as read, the writer returns it.
  virtual void DefineProperty(const std::string& Name,
                              const std::function<void(const FormValue&)>& ReadData,
                              const std::function<FormValue()>& WriteData, bool HasData) = 0;
  // A binary property (value type vaBinary). The reader gets the value's bytes in a memory
  // stream at position 0; the writer writes the bytes into the stream it is given.
  virtual void DefineBinaryProperty(const std::string& Name,
                                    const std::function<void(TStream&)>& ReadData,
                                    const std::function<void(TStream&)>& WriteData,
                                    bool HasData) = 0;
};
