-- elf.lua: the ELF parser of Korvane for i386 and x86-64 files (ELF32 and
-- ELF64, little-endian): executables, shared objects and relocatable files.
--
-- Segments come from the section headers: every allocated section at its
-- address (executable sections as code, the others as data, .bss and its
-- kin as virtual data), plus a "headers" segment for the ELF header and the
-- program header table when they lie before the first section. A relocatable
-- file has no addresses: its header and allocated sections are laid one
-- after another from the base address, each at its alignment. Without usable
-- section headers the PT_LOAD program headers are the segments. The ELF
-- header and the program headers are laid as the structures of elf.sture;
-- symbols of .symtab and .dynsym are named (functions made code, variables
-- of 1, 2, 4 or 8 bytes made data), PLT entries are named name@plt and the
-- GOT slots they jump through name@got, the entry point is made code.
--
-- Addresses: an executable keeps its own addresses; a shared object or a
-- relocatable file is placed at the base address, which the user may edit
-- (a shared object proposes 0, so addresses read as in readelf).
--
-- Bad input: every read is checked against the file; a part that cannot be
-- read is logged ("ELF: ...") and skipped, and everything else is still
-- parsed. A section's extent is held to what the format allows (its PT_LOAD,
-- the 32-bit address space of ELF32); what is cut is logged. A segment that would leave the file or overlap one already added
-- is logged and left out, so the document never gets an error line from a
-- broken file. The body of ParseFile runs under pcall: no Lua error leaves
-- it. Symbol names the name store refuses get a second form (dots as
-- underscores, then the address appended); a name at an address that already
-- carries it is not added again.
--
-- Speed: sections are read as whole strings and walked with string.unpack;
-- no loop runs per byte of a section, only per symbol, relocation and PLT
-- entry.

local SHT_SYMTAB, SHT_STRTAB, SHT_RELA, SHT_NOBITS, SHT_REL, SHT_DYNSYM = 2, 3, 4, 8, 9, 11
local SHF_ALLOC, SHF_EXECINSTR, SHF_TLS = 0x2, 0x4, 0x400
local PT_LOAD, PF_X = 1, 1
local ET_REL, ET_EXEC, ET_DYN = 1, 2, 3
local EM_386, EM_X86_64 = 3, 62
local STT_OBJECT, STT_FUNC, STT_GNU_IFUNC = 1, 2, 10
local SHN_LORESERVE = 0xFF00
-- Real files have a dozen; a damaged count must not lay thousands.
local MAX_PROGRAM_HEADERS_LAID = 256
-- The sizes of the data elements that variables of their size become.
local ELEMENT_SIZES = {[1] = true, [2] = true, [4] = true, [8] = true}
-- Relocation types that fill a GOT slot with a symbol's address.
local GOT_RELOCATIONS = {
  [EM_X86_64] = {[6] = true, [7] = true},  -- R_X86_64_GLOB_DAT, R_X86_64_JUMP_SLOT
  [EM_386] = {[6] = true, [7] = true},     -- R_386_GLOB_DAT, R_386_JMP_SLOT
}

-- Flags of the open dialog (sdk/kvn_api.h).
local FILE_EDIT_BASE, FILE_SCAN_REFERS, FILE_SCAN_ASCII = 0x1000, 0x8000, 0x400000
local FILE_CHOOSE_64 = 0x800

-- Names are cut at this many bytes. A string table without NUL bytes would
-- otherwise make every name run to the end of the table, so that each symbol
-- costs the size of the table (time and memory quadratic in the file); the
-- longest C++ names of real libraries (some 550 bytes in LLVM) stay below it.
local MAX_NAME_BYTES = 1024

-- The zero-terminated text at offset (from 0) of a string table, cut at
-- MAX_NAME_BYTES; "" outside the table.
local function cstring_at(strings, offset)
  if offset < 0 or offset >= #strings then return "" end
  return strings:sub(offset + 1, offset + MAX_NAME_BYTES):match("^[^\0]*")
end

function ApiVersionUsed() return 2506 end

function KvnTitle() return "ELF" end

-- Names this parser in saved file states; never change it, or the states
-- made with it are no longer offered.
function KvnID() return 0x00454C46 end

------------------------------------------------------------------------------
-- Reading the file.

local function open_reader(path)
  local file = io.open(path, "rb")
  if not file then return nil end
  local size = file:seek("end")
  if not size then
    file:close()
    return nil
  end
  local reader = {file = file, size = size}
  -- The bytes [offset, offset + length), or nil and a reason.
  function reader.read(offset, length)
    if offset < 0 or length < 0 or offset > size or length > size - offset then
      return nil, string.format("bytes %X..%X lie outside the file (%X bytes)", offset, offset + length, size)
    end
    if length == 0 then return "" end
    file:seek("set", offset)
    local bytes = file:read(length)
    if not bytes or #bytes ~= length then return nil, string.format("bytes at %X cannot be read", offset) end
    return bytes
  end
  function reader.close() file:close() end
  return reader
end

-- The fields of the ELF header that decide how the file is read, or nil and
-- the reason the file is not one of ours.
local function read_header(reader)
  local ident = reader.read(0, 16)
  if not ident or ident:sub(1, 4) ~= "\127ELF" then return nil, "no ELF signature" end
  local class, data = ident:byte(5), ident:byte(6)
  if class ~= 1 and class ~= 2 then return nil, "unknown ELF class " .. class end
  if data ~= 1 then return nil, "not little-endian" end
  local is64 = class == 2
  local size = is64 and 64 or 52
  local bytes = reader.read(0, size)
  if not bytes then return nil, "the ELF header is cut short" end
  local h = {is64 = is64}
  local format = is64 and "<I2I2I4I8I8I8I4I2I2I2I2I2I2" or "<I2I2I4I4I4I4I4I2I2I2I2I2I2"
  h.type, h.machine, h.version, h.entry, h.phoff, h.shoff, h.flags, h.ehsize, h.phentsize, h.phnum,
    h.shentsize, h.shnum, h.shstrndx = string.unpack(format, bytes, 17)
  if h.machine ~= EM_386 and h.machine ~= EM_X86_64 then
    return nil, string.format("machine %d is not i386 or x86-64", h.machine)
  end
  if h.type ~= ET_REL and h.type ~= ET_EXEC and h.type ~= ET_DYN then
    return nil, string.format("file type %d is not relocatable, executable or shared object", h.type)
  end
  h.codesize = h.machine == EM_X86_64 and 64 or 32
  h.headersize = size
  return h
end

-- The program headers (a list of tables), or an empty list and a reason.
local function read_program_headers(reader, h)
  local list = {}
  if h.phnum == 0 or h.phoff == 0 then return list end
  local entry = h.is64 and 56 or 32
  if h.phentsize < entry then return list, "program header entries of " .. h.phentsize .. " bytes" end
  local bytes, why = reader.read(h.phoff, h.phnum * h.phentsize)
  if not bytes then return list, "program headers: " .. why end
  for i = 0, h.phnum - 1 do
    local p = {}
    local at = i * h.phentsize + 1
    if h.is64 then
      p.type, p.flags, p.offset, p.vaddr, p.paddr, p.filesz, p.memsz, p.align =
        string.unpack("<I4I4I8I8I8I8I8I8", bytes, at)
    else
      p.type, p.offset, p.vaddr, p.paddr, p.filesz, p.memsz, p.flags, p.align =
        string.unpack("<I4I4I4I4I4I4I4I4", bytes, at)
    end
    list[#list + 1] = p
  end
  return list
end

-- The section headers (index 0 first, as in the file), or an empty list and
-- a reason. Each section gets its name from the section name table.
local function read_section_headers(reader, h)
  local list = {}
  if h.shoff == 0 then return list end
  local entry = h.is64 and 64 or 40
  if h.shentsize < entry then return list, "section header entries of " .. h.shentsize .. " bytes" end
  local function at(bytes, i)
    local s = {index = i}
    local pos = (i * h.shentsize) + 1
    if h.is64 then
      s.name, s.type, s.flags, s.addr, s.offset, s.size, s.link, s.info, s.addralign, s.entsize =
        string.unpack("<I4I4I8I8I8I8I4I4I8I8", bytes, pos)
    else
      s.name, s.type, s.flags, s.addr, s.offset, s.size, s.link, s.info, s.addralign, s.entsize =
        string.unpack("<I4I4I4I4I4I4I4I4I4I4", bytes, pos)
    end
    return s
  end
  local count, names = h.shnum, h.shstrndx
  -- Large counts live in the first entry.
  if count == 0 or names == 0xFFFF then
    local first, why = reader.read(h.shoff, entry)
    if not first then return list, "section headers: " .. why end
    local zero = at(first, 0)
    if count == 0 then count = zero.size end
    if names == 0xFFFF then names = zero.link end
  end
  if count <= 0 or count > (reader.size // entry) then return list, "section header count " .. count end
  local bytes, why = reader.read(h.shoff, count * h.shentsize)
  if not bytes then return list, "section headers: " .. why end
  for i = 0, count - 1 do list[i + 1] = at(bytes, i) end
  local table = list[names + 1]
  local strings = table and table.type ~= SHT_NOBITS and reader.read(table.offset, table.size)
  for _, s in ipairs(list) do
    s.title = strings and cstring_at(strings, s.name) or ""
  end
  if not strings then return list, "the section name table cannot be read" end
  return list
end

-- The proposal for a file: base address, code size, processor 1 and flags;
-- nil when the file is not ours.
local function propose(reader)
  local h = read_header(reader)
  if not h then return nil end
  local flags = FILE_SCAN_REFERS | FILE_SCAN_ASCII
  local base = 0
  if h.type == ET_EXEC then
    -- The lowest loaded address, as the file itself places it.
    local phdrs = read_program_headers(reader, h)
    for _, p in ipairs(phdrs) do
      if p.type == PT_LOAD and p.vaddr >= 0 and (base == 0 or p.vaddr < base) then base = p.vaddr end
    end
  elseif h.type == ET_REL then
    flags = flags | FILE_EDIT_BASE
    base = 0x10000
  else
    flags = flags | FILE_EDIT_BASE
  end
  -- The radio of the proposed code size is the one offered: 64-bit code says
  -- so in the flags, as the open-file dialog reads them.
  if h.codesize == 64 then flags = flags | FILE_CHOOSE_64 end
  return base, h.codesize, 1, flags
end

function IKnowThisFile(path)
  local reader = open_reader(path)
  if not reader then return -1, 0, 0, 0 end
  local ok, base, codesize, processor, flags = pcall(propose, reader)
  reader.close()
  if not ok or not base then return -1, 0, 0, 0 end
  return base, codesize, processor, flags
end

------------------------------------------------------------------------------
-- Parsing.

local Parse = {}
Parse.__index = Parse

function Parse:log(format, ...)
  KvnFileLog(self.id, "ELF: " .. string.format(format, ...))
end

local function hex(value) return string.format("%X", value) end

-- Adds a segment unless it would leave the file or overlap one added before;
-- true when added.
function Parse:add_segment(code, address, offset, filesize, vsize, name)
  if address < 0 or filesize < 0 or vsize < 0 or offset < 0 then
    self:log("segment %s at %s left out: negative address or size", name, hex(address))
    return false
  end
  if offset > self.reader.size or filesize > self.reader.size - offset then
    local cut = math.max(0, self.reader.size - math.min(offset, self.reader.size))
    self:log("segment %s at %s: %s file bytes from %s lie outside the file, %s kept", name, hex(address),
      hex(filesize), hex(offset), hex(cut))
    filesize = cut
    offset = math.min(offset, self.reader.size)
  end
  -- Real sections map each byte of the file once; a section table read from
  -- garbage maps the same bytes again and again, and the listing would grow
  -- with the file size times the section count.
  local mapped = self.mapped or 0
  if filesize > 0 and mapped + filesize > 2 * self.reader.size then
    self:log("segment %s at %s: its %s file bytes would map the file's bytes a third time; only its size is kept", name,
      hex(address), hex(filesize))
    filesize = 0
  end
  local size = math.max(filesize, vsize)
  if size == 0 then return false end
  if address > math.maxinteger - size then
    self:log("segment %s at %s left out: it runs past the end of the address space", name, hex(address))
    return false
  end
  -- The segments are kept in address order: the neighbours tell an overlap.
  local segments = self.segments
  local at = self:index_before(address + size)
  local below = segments[at]
  if below and below.finish > address then
    self:log("segment %s at %s left out: it overlaps %s at %s", name, hex(address), below.name, hex(below.start))
    return false
  end
  local added
  if code then
    added = KvnFileAddCodeSegment(self.id, address, offset, filesize, vsize)
  else
    added = KvnFileAddDataSegment(self.id, address, offset, filesize, vsize)
  end
  if added ~= 1 then return false end
  self.mapped = mapped + filesize
  table.insert(segments, at + 1, {start = address, finish = address + size, code = code, name = name})
  if name ~= "" then KvnFileSegmentName(self.id, address, name) end
  return true
end

-- The index of the last segment that starts below limit (0 when none).
function Parse:index_before(limit)
  local segments = self.segments
  local n = #segments
  if n == 0 or segments[n].start < limit then return n end
  local lo, hi = 0, n  -- segments[lo].start < limit <= segments[hi].start
  while hi - lo > 1 do
    local mid = (lo + hi) // 2
    if segments[mid].start < limit then lo = mid else hi = mid end
  end
  return lo
end

-- The segment that contains address, or nil.
function Parse:segment_of(address)
  local s = self.segments[self:index_before(address + 1)]
  if s and address < s.finish then return s end
  return nil
end

-- Names address; a refused name gets a second form, so local symbols of the
-- same name in several files all show.
function Parse:name(address, name)
  if name == "" or address < 0 then return end
  local at = self.names[name]
  if at == address then return end
  if not at and KvnFileAddName(self.id, address, name) == 1 then
    self.names[name] = address
    return
  end
  local plain = name:gsub("[^%w#$%%()%-.?%[%]_~@]", "_"):gsub("%.", "_")
  if plain:match("^%d") then plain = "_" .. plain end
  for _, candidate in ipairs({plain, plain .. "_" .. hex(address)}) do
    if self.names[candidate] == address then return end
    if not self.names[candidate] and KvnFileAddName(self.id, address, candidate) == 1 then
      self.names[candidate] = address
      return
    end
  end
end

function Parse:make_code(address)
  local s = self:segment_of(address)
  if s and s.code then KvnFileMakeCode(self.id, address) end
end

-- The PT_LOAD program header whose memory holds address (file addresses,
-- before the bias), or nil.
function Parse:load_holding(address)
  for _, p in ipairs(self.phdrs) do
    if p.type == PT_LOAD and p.memsz > 0 and address >= p.vaddr and address - p.vaddr < p.memsz then return p end
  end
  return nil
end

-- The virtual size a section may have, from what the format allows: an
-- executable or shared object maps a section inside the PT_LOAD that holds
-- its start (a section that runs past it is cut there; one that no PT_LOAD
-- holds keeps only its file bytes), and an ELF32 section ends in the 32-bit
-- address space. What is cut is logged; nil when nothing is left.
function Parse:section_extent(s, filesize, vsize)
  local h = self.h
  local limit, reason = nil, nil
  if h.type ~= ET_REL and self.has_loads then
    local p = self:load_holding(s.addr)
    if p then
      limit, reason = p.vaddr + p.memsz - s.addr, "the end of its PT_LOAD"
    elseif vsize > filesize then
      self:log("section %s at %s lies in no PT_LOAD: its %s bytes past the file data are left out", s.title,
        hex(s.addr), hex(vsize - filesize))
      vsize = filesize
    end
  end
  if not h.is64 then
    local room = 0x100000000 - (h.type == ET_REL and (s.relative or 0) or s.addr)
    if room <= 0 then
      self:log("section %s at %s lies outside the 32-bit address space", s.title, hex(s.addr))
      return nil
    end
    if not limit or room < limit then limit, reason = room, "the end of the 32-bit address space" end
  end
  if limit and vsize > limit then
    self:log("section %s at %s: %s bytes claimed, %s kept (%s)", s.title, hex(s.addr), hex(vsize), hex(limit), reason)
    vsize = limit
  end
  if vsize <= 0 then return nil end
  return math.min(filesize, vsize), vsize
end

-- The segments of the section headers. Returns false when no section gave a
-- segment (the program headers are used then).
function Parse:segments_from_sections()
  local h, sections = self.h, self.sections
  local relocatable = h.type == ET_REL
  local next_address = self.base
  if relocatable then next_address = self.base + self:header_span() end
  local any = false
  for _, s in ipairs(sections) do
    local tls_bss = s.type == SHT_NOBITS and (s.flags & SHF_TLS) ~= 0
    if (s.flags & SHF_ALLOC) ~= 0 and s.size > 0 and not tls_bss then
      local address
      if relocatable then
        local align = s.addralign > 1 and s.addralign or 1
        if align > 0x10000 then align = 0x10000 end
        address = (next_address + align - 1) // align * align
      else
        address = self.bias + s.addr
      end
      local nobits = s.type == SHT_NOBITS
      local code = (s.flags & SHF_EXECINSTR) ~= 0
      if relocatable then s.relative = address - self.base end
      local filesize, vsize = self:section_extent(s, nobits and 0 or s.size, s.size)
      if filesize and self:add_segment(code, address, nobits and 0 or s.offset, filesize, vsize, s.title) then
        s.address = address
        any = true
        if relocatable then next_address = address + vsize end
      end
    end
  end
  return any
end

-- The bytes from the file's start that the ELF header and the program header
-- table cover when the table follows the header directly.
function Parse:header_span()
  local h = self.h
  local span = h.headersize
  local table_end = h.phoff + h.phnum * h.phentsize
  if h.phnum > 0 and h.phoff >= span and h.phoff <= span + 64 and table_end <= self.reader.size then
    span = table_end
  end
  return span
end

-- A data segment for the headers of an executable or shared object: at the
-- address of file offset 0 (from the PT_LOAD that maps it), up to the first
-- segment above it.
function Parse:add_header_segment()
  local h = self.h
  if h.type == ET_REL then
    if self:add_segment(false, self.base, 0, h.headersize, 0, "headers") then self.header_address = self.base end
    return
  end
  local address
  for _, p in ipairs(self.phdrs) do
    if p.type == PT_LOAD and p.offset == 0 and p.filesz > 0 then
      address = self.bias + p.vaddr
      break
    end
  end
  if not address then return end
  local span = self:header_span()
  for _, s in ipairs(self.segments) do
    if s.start >= address and s.start < address + span then span = s.start - address end
  end
  if span < h.headersize then return end
  if self:add_segment(false, address, 0, span, 0, "headers") then self.header_address = address end
end

function Parse:segments_from_program_headers()
  for i, p in ipairs(self.phdrs) do
    local memsz = p.memsz
    if p.type == PT_LOAD and not self.h.is64 and p.vaddr + memsz > 0x100000000 then
      memsz = math.max(0x100000000 - p.vaddr, 0)
      self:log("LOAD%d at %s: %s bytes claimed, %s kept (the end of the 32-bit address space)", i - 1, hex(p.vaddr),
        hex(p.memsz), hex(memsz))
    end
    if p.type == PT_LOAD and memsz > 0 then
      local address = self.bias + p.vaddr
      if self:add_segment((p.flags & PF_X) ~= 0, address, p.offset, math.min(p.filesz, memsz), memsz, "LOAD" .. (i - 1)) then
        if p.offset == 0 and p.filesz >= self.h.headersize then self.header_address = address end
      end
    end
  end
end

function Parse:lay_headers()
  local address = self.header_address
  if not address then return end
  local h = self.h
  local suffix = h.is64 and "64" or "32"
  KvnFileMakeHex(self.id)
  KvnFileMakePerline(self.id, 16)
  KvnFileMakeStruct(self.id, address, "Elf" .. suffix .. "_Ehdr")
  KvnFileMakePerline(self.id, 1)
  if h.type == ET_REL or h.phnum == 0 then return end
  local s = self:segment_of(address)
  local size = h.is64 and 56 or 32
  local count = h.phnum
  if count > MAX_PROGRAM_HEADERS_LAID then
    self:log("%d program headers, the first %d laid", count, MAX_PROGRAM_HEADERS_LAID)
    count = MAX_PROGRAM_HEADERS_LAID
  end
  for i = 0, count - 1 do
    local at = address + h.phoff + i * h.phentsize
    if at + size > s.finish then break end
    KvnFileMakeStruct(self.id, at, "Elf" .. suffix .. "_Phdr")
  end
end

-- The symbols of one symbol table (a list of {name, value, type, shndx}).
function Parse:read_symbols(table)
  local h, reader = self.h, self.reader
  local entry = h.is64 and 24 or 16
  if table.entsize ~= 0 and table.entsize < entry then
    self:log("%s: symbols of %d bytes", table.title, table.entsize)
    return {}
  end
  local step = table.entsize ~= 0 and table.entsize or entry
  local bytes, why = reader.read(table.offset, table.size)
  if not bytes then
    self:log("%s: %s", table.title, why)
    return {}
  end
  local strtab = self.sections[table.link + 1]
  local strings = strtab and strtab.type == SHT_STRTAB and reader.read(strtab.offset, strtab.size)
  if not strings then
    self:log("%s: its string table cannot be read", table.title)
    return {}
  end
  local list = {}
  for pos = 1, #bytes - entry + 1, step do
    local name, info, shndx, value, size
    if h.is64 then
      name, info, _, shndx, value, size = string.unpack("<I4BBI2I8I8", bytes, pos)
    else
      name, value, size, info, _, shndx = string.unpack("<I4I4I4BBI2", bytes, pos)
    end
    local text = name > 0 and cstring_at(strings, name) or ""
    list[#list + 1] = {name = text, value = value, size = size, type = info & 0xF, shndx = shndx}
  end
  return list
end

-- The address of a symbol, or nil when it has none in this file.
function Parse:symbol_address(symbol)
  if symbol.shndx == 0 or symbol.shndx >= SHN_LORESERVE then return nil end
  if self.h.type == ET_REL then
    local section = self.sections[symbol.shndx + 1]
    if not section or not section.address then return nil end
    return section.address + symbol.value
  end
  return self.bias + symbol.value
end

-- Names the symbols of .symtab and .dynsym and makes the functions code, in
-- address order: the name store and the region table append what comes in
-- ascending order, while the tables' own order (hash order in .dynsym)
-- would insert every entry in the middle.
function Parse:name_symbols()
  local found = {}
  for _, table in ipairs(self.sections) do
    if table.type == SHT_SYMTAB or table.type == SHT_DYNSYM then
      local symbols = self:read_symbols(table)
      if table.type == SHT_DYNSYM then self.dynsyms[table.index] = symbols end
      for _, symbol in ipairs(symbols) do
        local kind = symbol.type
        if symbol.name ~= "" and (kind == STT_FUNC or kind == STT_GNU_IFUNC or kind == STT_OBJECT or kind == 0) then
          local address = self:symbol_address(symbol)
          if address and self:segment_of(address) then
            found[#found + 1] = {address = address, name = symbol.name, size = symbol.size,
                                 code = kind == STT_FUNC or kind == STT_GNU_IFUNC, object = kind == STT_OBJECT}
          end
        end
      end
    end
  end
  -- Stable for equal addresses: the order of the tables decides which name is first.
  for i, symbol in ipairs(found) do symbol.order = i end
  table.sort(found, function(a, b)
    if a.address ~= b.address then return a.address < b.address end
    return a.order < b.order
  end)
  local last_code
  for _, symbol in ipairs(found) do
    self:name(symbol.address, symbol.name)
    if symbol.code and symbol.address ~= last_code then
      self:make_code(symbol.address)
      last_code = symbol.address
    elseif symbol.object and ELEMENT_SIZES[symbol.size] then
      self:make_element(symbol.address, symbol.size)
    end
  end
end

-- One data element of size bytes (1, 2, 4 or 8) at address, in a data
-- segment only.
function Parse:make_element(address, size)
  local s = self:segment_of(address)
  if s and not s.code and address + size <= s.finish then KvnFileMakeData(self.id, address, size, 1) end
end

-- GOT slot address -> symbol name, from the relocations against the dynamic
-- symbols that fill GOT slots.
function Parse:got_slots()
  local h, reader = self.h, self.reader
  local kinds = GOT_RELOCATIONS[h.machine]
  local slots = {}
  for _, table in ipairs(self.sections) do
    if table.type == SHT_RELA or table.type == SHT_REL then
      local symbols = self.dynsyms[table.link]
      if symbols then
        local rela = table.type == SHT_RELA
        local entry = h.is64 and (rela and 24 or 16) or (rela and 12 or 8)
        local step = table.entsize >= entry and table.entsize or entry
        local bytes, why = reader.read(table.offset, table.size)
        if not bytes then
          self:log("%s: %s", table.title, why)
        else
          for pos = 1, #bytes - entry + 1, step do
            local offset, info, symbol, kind
            if h.is64 then
              offset, info = string.unpack("<I8I8", bytes, pos)
              symbol, kind = info >> 32, info & 0xFFFFFFFF
            else
              offset, info = string.unpack("<I4I4", bytes, pos)
              symbol, kind = info >> 8, info & 0xFF
            end
            local target = symbols[symbol + 1]
            if kinds[kind] and target and target.name ~= "" then slots[self.bias + offset] = target.name end
          end
        end
      end
    end
  end
  return slots
end

-- Names the PLT entries name@plt: each entry of .plt, .plt.sec and .plt.got
-- jumps through a GOT slot (jmp *slot(%rip) on x86-64; jmp *slot or
-- jmp *slot(%ebx) on i386), and the relocation of that slot names the symbol.
-- The GOT slots that relocations fill with a symbol's address: each a
-- pointer-sized data element named name@got, so that jmp [slot] and
-- call [slot] show the symbol.
function Parse:lay_got_slots(slots)
  local size = self.h.is64 and 8 or 4
  local addresses = {}
  for address in pairs(slots) do addresses[#addresses + 1] = address end
  table.sort(addresses)
  for _, address in ipairs(addresses) do
    local s = self:segment_of(address)
    if s and not s.code and address + size <= s.finish then
      KvnFileMakeData(self.id, address, size, 1)
      self:name(address, slots[address] .. "@got")
    end
  end
end

function Parse:name_plt_entries()
  if self.h.type == ET_REL then return end
  local slots = self:got_slots()
  if next(slots) == nil then return end
  self:lay_got_slots(slots)
  local got_base
  for _, s in ipairs(self.sections) do
    if s.title == ".got.plt" and s.address then got_base = s.address end
  end
  if not got_base then
    for _, s in ipairs(self.sections) do
      if s.title == ".got" and s.address then got_base = s.address end
    end
  end
  local x64 = self.h.machine == EM_X86_64
  for _, s in ipairs(self.sections) do
    local title = s.title
    if s.address and s.type ~= SHT_NOBITS and (title == ".plt" or title == ".plt.sec" or title == ".plt.got") then
      local bytes = self.reader.read(s.offset, s.size)
      if not bytes then
        self:log("%s cannot be read", title)
      else
        local entry = (s.entsize == 8 or s.entsize == 16) and s.entsize or 16
        if title == ".plt.got" and s.size % 16 ~= 0 then entry = 8 end
        local pos = 1
        while true do
          local found = bytes:find("\255[%%\163]", pos)
          if not found or found + 5 > #bytes then break end
          local modrm = bytes:byte(found + 1)
          local disp = string.unpack("<i4", bytes, found + 2)
          local after = s.address + (found - 1) + 6
          local slot
          if modrm == 0x25 then
            slot = x64 and after + disp or (disp & 0xFFFFFFFF) + self.bias
          elseif not x64 and got_base then
            slot = got_base + disp
          end
          local name = slot and slots[slot]
          if name then
            local start = s.address + ((found - 1) // entry) * entry
            self:name(start, name .. "@plt")
            self:make_code(start)
            pos = ((found - 1) // entry + 1) * entry + 1
          else
            pos = found + 1
          end
        end
      end
    end
  end
end

function Parse:run()
  local reader = self.reader
  local h, why = read_header(reader)
  if not h then
    self:log("%s", why)
    return
  end
  self.h = h
  if h.type == ET_EXEC then self.bias = 0 else self.bias = self.base end
  local phdrs, phwhy = read_program_headers(reader, h)
  if phwhy then self:log("%s", phwhy) end
  self.phdrs = phdrs
  for _, p in ipairs(phdrs) do
    if p.type == PT_LOAD and p.memsz > 0 then self.has_loads = true end
  end
  local sections, shwhy = read_section_headers(reader, h)
  if shwhy then self:log("%s", shwhy) end
  self.sections = sections

  if not self:segments_from_sections() then
    if h.type == ET_REL then
      self:add_header_segment()
    else
      self:log("no section gives a segment: the program headers are used")
      self:segments_from_program_headers()
    end
  else
    self:add_header_segment()
  end
  self:lay_headers()
  self:name_symbols()
  self:name_plt_entries()

  if h.type ~= ET_REL and h.entry ~= 0 then
    local entry = self.bias + h.entry
    if self:segment_of(entry) then
      self:make_code(entry)
      if KvnFileAddName(self.id, entry, "_start") ~= 1 and not self.names["_start"] then
        -- Some other name is there already or _start is used elsewhere.
        self:name(entry, "entry_point")
      end
    else
      self:log("the entry point %s lies in no segment", hex(entry))
    end
  end
end

function ParseFile(id, path, base, codesize)
  local reader = open_reader(path)
  if not reader then
    KvnFileLog(id, "ELF: the file cannot be opened")
    return 0
  end
  local parse = setmetatable({id = id, base = base, reader = reader, segments = {}, names = {}, dynsyms = {}}, Parse)
  local ok, message = pcall(Parse.run, parse)
  reader.close()
  if not ok then KvnFileLog(id, "ELF: parsing stopped: " .. tostring(message)) end
  return #parse.segments > 0 and 1 or 0
end
