-- Windows PE32 and PE32+ images (i386 and AMD64) as a script parser.
--
-- The probe accepts a file with the MZ signature whose e_lfanew points at the
-- PE signature and a PE32 or PE32+ optional header; it proposes the image
-- base, code size 32 or 64 (data for other machines), the reference scan,
-- the 8-bit and UTF-16 string scans and an editable base.
--
-- The parse lays the image out as the loader maps it, at the chosen base:
-- the headers become a data segment (DOS header, PE signature, file header,
-- optional header, data directories and section table laid as structures of
-- pe.sture), every section a segment at base + its RVA (a code segment when
-- it is executable) with its raw data and its virtual size. Then come the
-- names and the code: the entry point, the exports, one name and one data
-- element per import slot (module.function, or module.#ordinal; delay-load
-- imports alike), so that a call or jump through the slot shows the import,
-- the TLS callbacks and, in
-- PE32+ images, the function starts of the exception directory.
--
-- Bad input never stops the parse with a Lua error: every read of the file
-- is bounds-checked and returns nil outside it, every table walk has a limit,
-- every region is checked against the segments before a maker runs over it
-- (so the makers log no errors of their own), what cannot be read is logged
-- as a plain line, and the whole parse runs under pcall, whose message (a
-- fault of this script) is logged too. A header value that the loader would
-- refuse is taken as it is whenever the rest still makes sense; a section's
-- extent is held to the image size and, in PE32, to the 32-bit address
-- space, with a line for what is cut.

local kTitle = "PE"

local FLAG_EDIT_BASE = 0x00001000
local FLAG_SCAN_REFERS = 0x00008000
local FLAG_CHOOSE_64 = 0x00000800
local FLAG_SCAN_WIDE_EVEN = 0x00200000
local FLAG_SCAN_ASCII = 0x00400000

local MACHINE_I386 = 0x014C
local MACHINE_AMD64 = 0x8664
local MAGIC_PE32 = 0x010B
local MAGIC_PE32PLUS = 0x020B

local SCN_CNT_CODE = 0x00000020
local SCN_MEM_EXECUTE = 0x20000000
local FILE_DLL = 0x2000

-- Limits against huge or cyclic tables in corrupt files.
local kMaxSections = 1024
local kMaxDescriptors = 4096
local kMaxImportSlots = 1000000
local kMaxExports = 1000000
local kMaxTlsCallbacks = 256
local kMaxRuntimeFunctions = 1000000
local kMaxNameBytes = 512
local kMaxProblemLines = 64

local kDirectoryNames = {
  "Export", "Import", "Resource", "Exception", "Certificate", "BaseRelocation", "Debug", "Architecture",
  "GlobalPtr", "TLS", "LoadConfig", "BoundImport", "IAT", "DelayImport", "CLRRuntime", "Reserved",
}

---------------------------------------------------------------------------
-- Bounds-checked reads of the file through a small cache of blocks.

local kBlockSize = 65536
local kMaxCachedBlocks = 256

local Reader = {}
Reader.__index = Reader

function Reader.open(path)
  local file = io.open(path, "rb")
  if not file then return nil end
  local size = file:seek("end")
  if not size then
    file:close()
    return nil
  end
  return setmetatable({file = file, size = size, blocks = {}, cached = 0}, Reader)
end

function Reader:close()
  if self.file then self.file:close() end
  self.file = nil
end

function Reader:block(index)
  local block = self.blocks[index]
  if block then return block end
  if self.cached >= kMaxCachedBlocks then
    self.blocks = {}
    self.cached = 0
  end
  block = ""
  if self.file:seek("set", index * kBlockSize) then block = self.file:read(kBlockSize) or "" end
  self.blocks[index] = block
  self.cached = self.cached + 1
  return block
end

-- n bytes at offset, or nil when any of them lies outside the file.
function Reader:bytes(offset, n)
  if math.type(offset) ~= "integer" or math.type(n) ~= "integer" then return nil end
  if offset < 0 or n < 0 or offset > self.size - n then return nil end
  if n == 0 then return "" end
  local first = offset // kBlockSize
  local last = (offset + n - 1) // kBlockSize
  local start = offset - first * kBlockSize + 1
  local text
  if first == last then
    text = self:block(first):sub(start, start + n - 1)
  else
    local parts = {}
    for index = first, last do parts[#parts + 1] = self:block(index) end
    text = table.concat(parts):sub(start, start + n - 1)
  end
  if #text ~= n then return nil end
  return text
end

function Reader:unpack(format, offset, n)
  local text = self:bytes(offset, n)
  if not text then return nil end
  return string.unpack(format, text)
end

function Reader:u16(offset) return self:unpack("<I2", offset, 2) end
function Reader:u32(offset) return self:unpack("<I4", offset, 4) end
function Reader:i64(offset) return self:unpack("<i8", offset, 8) end

-- The zero-terminated text at offset (at most limit bytes), or nil when the
-- file ends or the limit passes before its zero.
function Reader:cstring(offset, limit)
  if offset < 0 or offset >= self.size then return nil end
  local n = math.min(limit, self.size - offset)
  local text = self:bytes(offset, n)
  if not text then return nil end
  local zero = text:find("\0", 1, true)
  if not zero then return nil end
  return text:sub(1, zero - 1)
end

---------------------------------------------------------------------------
-- Headers.

-- Reads the DOS, file and optional headers; returns a table, or nil and the
-- reason.
local function ReadHeaders(reader)
  if reader:bytes(0, 2) ~= "MZ" then return nil, "no MZ signature" end
  local lfanew = reader:u32(0x3C)
  if not lfanew then return nil, "DOS header cut short" end
  if reader:bytes(lfanew, 4) ~= "PE\0\0" then return nil, "no PE signature at e_lfanew" end
  local h = {lfanew = lfanew, fileHeader = lfanew + 4, optional = lfanew + 24}
  local text = reader:bytes(h.fileHeader, 20)
  if not text then return nil, "file header cut short" end
  local _
  h.machine, h.sectionCount, _, h.symbolTable, h.symbolCount, h.optionalSize, h.characteristics =
      string.unpack("<I2I2I4I4I4I2I2", text)
  h.magic = reader:u16(h.optional)
  if h.magic == MAGIC_PE32 then
    h.is64 = false
    h.fixedSize, h.slotSize = 96, 4
    h.imageBase = reader:u32(h.optional + 28)
  elseif h.magic == MAGIC_PE32PLUS then
    h.is64 = true
    h.fixedSize, h.slotSize = 112, 8
    h.imageBase = reader:i64(h.optional + 24)
  else
    return nil, h.magic and string.format("unknown optional header magic %X", h.magic) or "optional header cut short"
  end
  if not h.imageBase then return nil, "optional header cut short" end
  h.x86 = (h.machine == MACHINE_I386 and not h.is64) or (h.machine == MACHINE_AMD64 and h.is64)
  h.entry = reader:u32(h.optional + 16)
  h.sizeOfHeaders = reader:u32(h.optional + 60)
  h.sectionAlignment = reader:u32(h.optional + 32)
  h.sizeOfImage = reader:u32(h.optional + 56)
  local countOffset = h.optional + h.fixedSize - 4
  h.directoryCount = reader:u32(countOffset) or 0
  h.directories = {}
  h.directoryTable = h.optional + h.fixedSize
  local count = math.min(h.directoryCount, 16)
  for i = 1, count do
    local rva = reader:u32(h.directoryTable + (i - 1) * 8)
    local size = reader:u32(h.directoryTable + (i - 1) * 8 + 4)
    if not rva or not size then break end
    h.directories[i] = {rva = rva, size = size}
  end
  h.sectionTable = h.optional + h.optionalSize
  return h
end

---------------------------------------------------------------------------
-- Probe.

local function Probe(path)
  local reader = Reader.open(path)
  if not reader then return nil end
  local h = ReadHeaders(reader)
  reader:close()
  if not h then return nil end
  local base = h.imageBase
  if base < 0 then base = 0 end
  local strings = FLAG_SCAN_ASCII | FLAG_SCAN_WIDE_EVEN | FLAG_EDIT_BASE
  if not h.x86 then return base, 0, 0, strings end
  -- 64-bit code says so in the flags, as the open-file dialog reads them.
  return base, h.is64 and 64 or 32, 1, strings | FLAG_SCAN_REFERS | (h.is64 and FLAG_CHOOSE_64 or 0)
end

---------------------------------------------------------------------------
-- The parse.

local Parse = {}
Parse.__index = Parse

function Parse.new(id, base, codesize)
  return setmetatable({
    id = id, base = base, codesize = codesize,
    segments = {},   -- {start, size, fileSize, code} of every segment added, by start
    sections = {},   -- {rva, span, offset, fileSize} of the mapped sections, by rva
    names = {},      -- name text -> address, of the names added
    problems = 0,
    slots = 0,       -- import slots named, delay-load ones included
    counts = {exports = 0, imports = 0, modules = 0, tls = 0, functions = 0},
  }, Parse)
end

function Parse:Problem(format, ...)
  self.problems = self.problems + 1
  if self.problems <= kMaxProblemLines then
    KvnFileLog(self.id, "PE: " .. string.format(format, ...))
  elseif self.problems == kMaxProblemLines + 1 then
    KvnFileLog(self.id, "PE: further problems are not logged")
  end
end

-- Index in list (ordered by key, ranges [key, key + size) that never
-- overlap) of the last element whose key is not above value; 0 when none.
-- Lookups run for every slot, export and function start, so they search.
local function LastAtOrBelow(list, key, value)
  local low, high = 1, #list
  local found = 0
  while low <= high do
    local middle = (low + high) // 2
    if list[middle][key] <= value then
      found = middle
      low = middle + 1
    else
      high = middle - 1
    end
  end
  return found
end

local function InsertOrdered(list, key, element)
  table.insert(list, LastAtOrBelow(list, key, element[key]) + 1, element)
end

-- The segment that holds [address, address + n) in its file part, or nil.
function Parse:SegmentWithBytes(address, n)
  local segment = self.segments[LastAtOrBelow(self.segments, "start", address)]
  if segment and address - segment.start <= segment.fileSize - n then return segment end
  return nil
end

function Parse:Overlaps(start, size)
  local index = LastAtOrBelow(self.segments, "start", start)
  local before, after = self.segments[index], self.segments[index + 1]
  if before and start < before.start + before.size then return true end
  return after ~= nil and after.start < start + size
end

-- Adds a segment unless it would break the segment rules; false (with a
-- line) when it is refused.
function Parse:AddSegment(what, start, offset, fileSize, size, code)
  if size <= 0 then
    self:Problem("%s is empty; no segment", what)
    return false
  end
  if start < 0 or start + size < start then
    self:Problem("%s lies outside the address space at base %X; no segment", what, self.base)
    return false
  end
  if self:Overlaps(start, size) then
    self:Problem("%s at %X overlaps an earlier segment; no segment", what, start)
    return false
  end
  local added
  if code and self.codesize ~= 0 then
    added = KvnFileAddCodeSegment(self.id, start, offset, fileSize, size)
  else
    code = false
    added = KvnFileAddDataSegment(self.id, start, offset, fileSize, size)
  end
  if added ~= 1 then return false end
  InsertOrdered(self.segments, "start", {start = start, size = size, fileSize = fileSize, code = code})
  return true
end

-- File offset of [rva, rva + n) when it lies in the file part of one mapped
-- section or of the headers, else nil.
function Parse:OffsetOf(rva, n)
  if math.type(rva) ~= "integer" or rva < 0 then return nil end
  local section = self.sections[LastAtOrBelow(self.sections, "rva", rva)]
  if section and rva < section.rva + section.span then
    if rva - section.rva <= section.fileSize - n then return section.offset + (rva - section.rva) end
    return nil
  end
  if rva <= self.headerSize - n then return rva end
  return nil
end

function Parse:ReadRva(format, rva, n)
  local offset = self:OffsetOf(rva, n)
  if not offset then return nil end
  return self.reader:unpack(format, offset, n)
end

function Parse:StringAt(rva)
  local offset = self:OffsetOf(rva, 1)
  if not offset then return nil end
  return self.reader:cstring(offset, kMaxNameBytes)
end

-- A name under the rules of the name store: characters outside its set
-- become underscores, and a leading digit gets an underscore before it.
local function CleanName(text)
  text = text:gsub("[^%w#%$%%%(%)%-%.%?%[%]_~@]", "_")
  if text == "" then return nil end
  if text:find("^%d") then text = "_" .. text end
  return text
end

-- Adds name at address; a name taken by another address gets a number.
function Parse:Name(address, text)
  text = CleanName(text)
  if not text or not KvnFileAddName then return false end
  for n = 1, 10 do
    local candidate = n == 1 and text or (text .. "_" .. n)
    local owner = self.names[candidate]
    if owner == address then return true end
    if owner == nil and KvnFileAddName(self.id, address, candidate) == 1 then
      self.names[candidate] = address
      return true
    end
  end
  return false
end

-- Makes one instruction at address when it lies in a code segment's file
-- part; true when made.
function Parse:Code(address)
  if self.codesize == 0 then return false end
  local segment = self:SegmentWithBytes(address, 1)
  if not segment or not segment.code then return false end
  return KvnFileMakeCode(self.id, address) == 1
end

function Parse:Struct(address, size, name)
  if not self:SegmentWithBytes(address, size) then return false end
  return KvnFileMakeStruct(self.id, address, name) == 1
end

function Parse:Data(address, size)
  if not KvnFileMakeData or not self:SegmentWithBytes(address, size) then return false end
  return KvnFileMakeData(self.id, address, size, 1) == 1
end

---------------------------------------------------------------------------
-- Sections.

function Parse:SectionName(raw)
  local name = raw:gsub("%z.*$", "")
  -- A name "/n" stands for the text at offset n of the COFF string table.
  local index = name:match("^/(%d+)$")
  if index and self.h.symbolTable ~= 0 then
    local strings = self.h.symbolTable + self.h.symbolCount * 18
    local long = self.reader:cstring(strings + tonumber(index), 256)
    if long then name = long end
  end
  return (name:gsub("[^\32-\126]", "?"))
end

function Parse:ReadSections()
  local h = self.h
  local count = h.sectionCount
  if count > kMaxSections then
    self:Problem("%d sections; only the first %d are read", count, kMaxSections)
    count = kMaxSections
  end
  local list = {}
  for i = 0, count - 1 do
    local offset = h.sectionTable + i * 40
    local text = self.reader:bytes(offset, 40)
    if not text then
      self:Problem("section table cut short after %d of %d sections", i, h.sectionCount)
      break
    end
    local virtualSize, rva, rawSize, rawOffset, _, _, _, _, flags = string.unpack("<I4I4I4I4I4I4I2I2I4", text, 9)
    list[#list + 1] = {
      index = i, header = offset, name = self:SectionName(text:sub(1, 8)),
      virtualSize = virtualSize, rva = rva, rawSize = rawSize, rawOffset = rawOffset, flags = flags,
    }
  end
  return list
end

-- The headers reach from offset 0 to SizeOfHeaders (at least over the
-- section table), within the file and below the first section.
function Parse:HeaderSize(list)
  local h = self.h
  local size = math.max(h.sizeOfHeaders or 0, h.sectionTable + #list * 40)
  size = math.min(size, self.reader.size)
  for _, section in ipairs(list) do
    if section.rva > 0 and section.rva < size then size = section.rva end
  end
  return size
end

-- The image as the loader maps it: SizeOfImage rounded up to the section
-- alignment, or nil when the header's value cannot bound the sections (no
-- larger than the headers).
function Parse:ImageSize()
  local h = self.h
  local size = h.sizeOfImage or 0
  local align = h.sectionAlignment or 0
  if align > 0 and align & (align - 1) == 0 then size = (size + align - 1) // align * align end
  if size <= self.headerSize then return nil end
  return size
end

-- The size and file size a section may have: the loader maps nothing past
-- the image size, and a PE32 image ends in the 32-bit address space. What
-- is cut is logged; a section that starts past the image keeps only its
-- file bytes.
function Parse:SectionExtent(what, rva, size, fileSize)
  local image = self:ImageSize()
  if image == nil then
    if not self.imageSizeLogged then
      self.imageSizeLogged = true
      self:Problem("SizeOfImage %X does not cover the headers; section sizes are not held to it", self.h.sizeOfImage or 0)
    end
  elseif rva >= image then
    if size > fileSize then
      self:Problem("%s at RVA %X lies past the image size %X: only its %X file bytes are mapped", what, rva, image, fileSize)
      size = fileSize
    end
  elseif size > image - rva then
    self:Problem("%s: %X bytes claimed, %X kept (the end of the image, %X bytes)", what, size, image - rva, image)
    size = image - rva
  end
  if not self.h.is64 then
    local room = 0x100000000 - rva
    if size > room then
      self:Problem("%s: %X bytes claimed, %X kept (the end of the 32-bit address space)", what, size, room)
      size = room
    end
  end
  return size, math.min(fileSize, size)
end

function Parse:MapSection(section)
  local what = string.format("section %d '%s'", section.index + 1, section.name)
  local fileSize = section.rawSize
  local offset = section.rawOffset
  if fileSize == 0 then offset = 0 end
  if section.virtualSize ~= 0 and section.virtualSize < fileSize then fileSize = section.virtualSize end
  if fileSize > 0 and offset >= self.reader.size then
    self:Problem("%s: raw data at file offset %X lies past the end of the file", what, offset)
    offset, fileSize = 0, 0
  elseif offset + fileSize > self.reader.size then
    self:Problem("%s: raw data cut short by the end of the file", what)
    fileSize = self.reader.size - offset
  end
  local size = section.virtualSize ~= 0 and section.virtualSize or section.rawSize
  if size < fileSize then size = fileSize end
  size, fileSize = self:SectionExtent(what, section.rva, size, fileSize)
  -- Real sections map each byte of the file once; a section table read from
  -- garbage maps the same bytes again and again, and the listing would grow
  -- with the file size times the section count.
  local mapped = self.mappedBytes or 0
  if fileSize > 0 and mapped + fileSize > 2 * self.reader.size then
    self:Problem("%s: its %X file bytes would map the file's bytes a third time; only its size is kept", what, fileSize)
    offset, fileSize = 0, 0
  end
  self.mappedBytes = mapped + fileSize
  local code = (section.flags & (SCN_MEM_EXECUTE | SCN_CNT_CODE)) ~= 0
  local start = self.base + section.rva
  if not self:AddSegment(what, start, offset, fileSize, size, code) then return end
  KvnFileSegmentName(self.id, start, section.name)
  InsertOrdered(self.sections, "rva", {rva = section.rva, span = size, offset = offset, fileSize = fileSize})
end

---------------------------------------------------------------------------
-- Header structures.

function Parse:LayHeaders(list)
  local h, base = self.h, self.base
  KvnFileMakePerline(self.id, 8)
  if h.lfanew >= 64 then self:Struct(base, 64, "IMAGE_DOS_HEADER") end
  self:Struct(base + h.lfanew, 4, "IMAGE_NT_SIGNATURE")
  self:Struct(base + h.fileHeader, 20, "IMAGE_FILE_HEADER")
  self:Struct(base + h.optional, h.fixedSize, h.is64 and "IMAGE_OPTIONAL_HEADER64" or "IMAGE_OPTIONAL_HEADER32")
  local count = math.min(h.directoryCount, 16)
  if count * 8 + h.fixedSize <= h.optionalSize then
    if count == 16 then
      self:Struct(base + h.directoryTable, 128, "IMAGE_DATA_DIRECTORIES")
    else
      for i = 1, count do
        local address = base + h.directoryTable + (i - 1) * 8
        if self:Struct(address, 8, "IMAGE_DATA_DIRECTORY") then
          KvnFileCommentline(self.id, address, kDirectoryNames[i] .. " directory")
        end
      end
    end
  end
  for _, section in ipairs(list) do
    local address = base + section.header
    if self:Struct(address, 40, "IMAGE_SECTION_HEADER") then
      KvnFileCommentline(self.id, address, "Section " .. section.name)
    end
  end
end

function Parse:Directory(index)
  local directory = self.h.directories[index]
  if not directory or directory.rva == 0 or directory.size == 0 then return nil end
  return directory
end

---------------------------------------------------------------------------
-- Entry point, exports, imports, TLS callbacks, exception directory.

function Parse:EntryPoint()
  local entry = self.h.entry
  if not entry or entry == 0 then return end
  local address = self.base + entry
  if not self:SegmentWithBytes(address, 1) then
    self:Problem("entry point %X lies outside the file's data", address)
    return
  end
  self:Code(address)
  self:Name(address, (self.h.characteristics & FILE_DLL) ~= 0 and "DllEntryPoint" or "start")
end

function Parse:Exports()
  local directory = self:Directory(1)
  if not directory then return end
  local text = self.reader:bytes(self:OffsetOf(directory.rva, 40) or -1, 40)
  if not text then
    self:Problem("export directory at RVA %X cannot be read", directory.rva)
    return
  end
  self:Struct(self.base + directory.rva, 40, "IMAGE_EXPORT_DIRECTORY")
  local _, _, _, _, _, _, functionCount, nameCount, functions, names, ordinals =
      string.unpack("<I4I4I2I2I4I4I4I4I4I4I4", text)
  if nameCount > kMaxExports then
    self:Problem("%d export names; only the first %d are read", nameCount, kMaxExports)
    nameCount = kMaxExports
  end
  for i = 0, nameCount - 1 do
    local nameRva = self:ReadRva("<I4", names + i * 4, 4)
    local index = self:ReadRva("<I2", ordinals + i * 2, 2)
    if not nameRva or not index then
      self:Problem("export name table cut short after %d of %d names", i, nameCount)
      break
    end
    local name = self:StringAt(nameRva)
    local rva = index < functionCount and self:ReadRva("<I4", functions + index * 4, 4) or nil
    if not name or not rva then
      self:Problem("export %d cannot be read", i)
    elseif rva >= directory.rva and rva < directory.rva + directory.size then
      -- A forwarder: the address holds the text of another module's export.
    else
      local address = self.base + rva
      self:Code(address)
      if self:Name(address, name) then self.counts.exports = self.counts.exports + 1 end
    end
  end
end

-- The module part of an import name: the DLL's name without ".dll".
local function ModuleName(dll)
  local stem = dll:match("^(.*)%.[dD][lL][lL]$")
  return stem ~= nil and stem ~= "" and stem or dll
end

-- One slot of an import address table, named after the entry of its lookup
-- table (rvaShift turns the entry's hint/name address into an RVA). nil when
-- the entry cannot be read, false at the table's end, else true.
function Parse:ImportSlot(module, lookupRva, slotRva, rvaShift)
  local h = self.h
  local entry = self:ReadRva(h.is64 and "<i8" or "<I4", lookupRva, h.slotSize)
  if entry == nil then return nil end
  if entry == 0 then return false end
  local byOrdinal = h.is64 and entry < 0 or (not h.is64 and entry >= 0x80000000)
  local function_
  if byOrdinal then
    function_ = "#" .. (entry & 0xFFFF)
  else
    function_ = self:StringAt(((entry - rvaShift) & 0x7FFFFFFF) + 2)
    if not function_ then
      self:Problem("import slot %X of %s: the function's name cannot be read", self.base + slotRva, module)
      function_ = "?"
    end
  end
  local address = self.base + slotRva
  if self:SegmentWithBytes(address, h.slotSize) then
    self:Data(address, h.slotSize)
    if self:Name(address, module .. "." .. function_) then self.counts.imports = self.counts.imports + 1 end
  else
    self:Problem("import slot %X of %s lies outside the file's data", address, module)
  end
  return true
end

-- Names the slots of one module's import address table; false when the
-- limit of all slots was reached.
function Parse:ImportTable(what, i, dll, lookup, thunks, rvaShift)
  if thunks == 0 then
    self:Problem("%s descriptor %d (%s) has no address table", what, i, dll)
    return true
  end
  local module = ModuleName(dll)
  if lookup == 0 then lookup = thunks end
  self.counts.modules = self.counts.modules + 1
  if self:SegmentWithBytes(self.base + thunks, self.h.slotSize) then
    KvnFileCommentline(self.id, self.base + thunks, what:gsub("^%l", string.upper) .. "s from " .. dll)
  end
  for j = 0, kMaxImportSlots do
    if self.slots >= kMaxImportSlots then
      self:Problem("more than %d import slots; the rest are not read", kMaxImportSlots)
      return false
    end
    local step = j * self.h.slotSize
    local result = self:ImportSlot(module, lookup + step, thunks + step, rvaShift)
    if result == nil then
      self:Problem("%s lookup table of %s cut short after %d entries", what, dll, j)
      return true
    end
    if not result then return true end
    self.slots = self.slots + 1
  end
  return true
end

function Parse:Imports()
  local directory = self:Directory(2)
  if not directory then return end
  KvnFileMakeHex(self.id)
  KvnFileMakePerline(self.id, 1)
  for i = 0, kMaxDescriptors - 1 do
    local rva = directory.rva + i * 20
    local text = self.reader:bytes(self:OffsetOf(rva, 20) or -1, 20)
    if not text then
      self:Problem("import descriptor %d at RVA %X cannot be read", i, rva)
      return
    end
    local lookup, _, _, nameRva, thunks = string.unpack("<I4I4I4I4I4", text)
    if nameRva == 0 and thunks == 0 then return end
    self:Struct(self.base + rva, 20, "IMAGE_IMPORT_DESCRIPTOR")
    local dll = self:StringAt(nameRva)
    if not dll then
      self:Problem("import descriptor %d: the module name cannot be read", i)
      dll = "module" .. i
    end
    if not self:ImportTable("import", i, dll, lookup, thunks, 0) then return end
  end
  self:Problem("more than %d import descriptors; the rest are not read", kMaxDescriptors)
end

-- Delay-load imports: descriptors of 32 bytes up to an empty one (or the
-- directory's size). Attribute bit 0 clear marks the old form whose fields
-- are virtual addresses of the image at its own base instead of RVAs.
function Parse:DelayImports()
  local directory = self:Directory(14)
  if not directory then return end
  KvnFileMakeHex(self.id)
  KvnFileMakePerline(self.id, 1)
  local count = math.min(kMaxDescriptors, directory.size >= 32 and directory.size // 32 or kMaxDescriptors)
  for i = 0, count - 1 do
    local rva = directory.rva + i * 32
    local text = self.reader:bytes(self:OffsetOf(rva, 32) or -1, 32)
    if not text then
      self:Problem("delay import descriptor %d at RVA %X cannot be read", i, rva)
      return
    end
    local attributes, nameRva, _, thunks, lookup = string.unpack("<I4I4I4I4I4", text)
    if nameRva == 0 and thunks == 0 then return end
    self:Struct(self.base + rva, 32, "IMAGE_DELAYLOAD_DESCRIPTOR")
    local shift = 0
    if attributes & 1 == 0 then
      shift = self.h.imageBase
      nameRva, thunks = nameRva - shift, thunks - shift
      lookup = lookup ~= 0 and lookup - shift or 0
    end
    local dll = self:StringAt(nameRva & 0xFFFFFFFF)
    if not dll then
      self:Problem("delay import descriptor %d: the module name cannot be read", i)
      dll = "module" .. i
    end
    if not self:ImportTable("delay import", i, dll, lookup & 0xFFFFFFFF, thunks & 0xFFFFFFFF, shift) then return end
  end
end

function Parse:TlsCallbacks()
  local directory = self:Directory(10)
  if not directory then return end
  local h = self.h
  local size = h.is64 and 40 or 24
  local field = h.is64 and self:ReadRva("<i8", directory.rva + 24, 8) or self:ReadRva("<I4", directory.rva + 12, 4)
  if not field then
    self:Problem("TLS directory at RVA %X cannot be read", directory.rva)
    return
  end
  self:Struct(self.base + directory.rva, size, h.is64 and "IMAGE_TLS_DIRECTORY64" or "IMAGE_TLS_DIRECTORY32")
  if field == 0 then return end
  -- The directory holds virtual addresses of the image at its own base.
  local list = field - h.imageBase
  for i = 0, kMaxTlsCallbacks - 1 do
    local va = self:ReadRva(h.is64 and "<i8" or "<I4", list + i * h.slotSize, h.slotSize)
    if va == nil then
      self:Problem("TLS callback list at %X cannot be read", self.base + list)
      return
    end
    if va == 0 then return end
    local address = self.base + (va - h.imageBase)
    if self:Code(address) then
      self.counts.tls = self.counts.tls + 1
      self:Name(address, "TlsCallback_" .. i)
    else
      self:Problem("TLS callback %d at %X is not in code", i, address)
    end
  end
end

function Parse:RuntimeFunctions()
  if not self.h.is64 then return end
  local directory = self:Directory(4)
  if not directory then return end
  local count = directory.size // 12
  if count > kMaxRuntimeFunctions then
    self:Problem("%d exception directory entries; only the first %d are read", count, kMaxRuntimeFunctions)
    count = kMaxRuntimeFunctions
  end
  local previous = -1
  for i = 0, count - 1 do
    local begin = self:ReadRva("<I4", directory.rva + i * 12, 4)
    if not begin then
      self:Problem("exception directory cut short after %d of %d entries", i, count)
      return
    end
    if begin ~= previous and self:Code(self.base + begin) then self.counts.functions = self.counts.functions + 1 end
    previous = begin
  end
end

---------------------------------------------------------------------------

function Parse:Run(path)
  self.reader = Reader.open(path)
  if not self.reader then
    self:Problem("the file cannot be opened")
    return
  end
  local h, reason = ReadHeaders(self.reader)
  if not h then
    self:Problem("%s; the file is shown as one data segment", reason)
    if self:AddSegment("the file", self.base, 0, self.reader.size, self.reader.size, false) then
      KvnFileSegmentName(self.id, self.base, "FILE")
    end
    return
  end
  self.h = h
  if not h.x86 then self:Problem("machine %X is not i386 or AMD64; sections are mapped as data", h.machine) end
  local list = self:ReadSections()
  self.headerSize = self:HeaderSize(list)
  if self:AddSegment("the headers", self.base, 0, self.headerSize, self.headerSize, false) then
    KvnFileSegmentName(self.id, self.base, "HEADER")
  end
  for _, section in ipairs(list) do self:MapSection(section) end
  self:LayHeaders(list)
  self:EntryPoint()
  self:Exports()
  self:Imports()
  self:DelayImports()
  self:TlsCallbacks()
  self:RuntimeFunctions()
  local c = self.counts
  KvnFileLog(self.id, string.format("PE: %s %s, %d sections, %d exports named, %d import slots of %d modules, %d TLS callbacks%s",
      h.is64 and "PE32+" or "PE32", (h.characteristics & FILE_DLL) ~= 0 and "DLL" or "executable", #list,
      c.exports, c.imports, c.modules, c.tls, h.is64 and string.format(", %d function starts", c.functions) or ""))
end

---------------------------------------------------------------------------
-- The parser's globals.

function ApiVersionUsed() return 2506 end

function KvnTitle() return kTitle end

-- Names this parser in saved file states; never change it, or the states
-- made with it are no longer offered.
function KvnID() return 0x00504520 end

function IKnowThisFile(path)
  local ok, base, codesize, processor, flags = pcall(Probe, path)
  if ok and base then return base, codesize, processor, flags end
  return -1, 0, 0, 0
end

function ParseFile(id, path, base, codesize)
  local parse = Parse.new(id, base, codesize)
  local ok, message = pcall(Parse.Run, parse, path)
  if not ok then KvnFileLog(id, "PE: parsing stopped by a fault of the parser: " .. tostring(message)) end
  if parse.reader then parse.reader:close() end
  return #parse.segments > 0 and 1 or 0
end
