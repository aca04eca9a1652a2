/*
 * Declares the imaging interfaces, enums, result codes and GUIDs that the layer implements and
 * uses. Sources report size, format and resolution and copy pixels, bitmaps add locking, and
 * scalers and converters wrap another source after Initialize. The factory creates decoders,
 * converters, scalers and bitmaps. Every interface derives from IUnknown and has a protected
 * destructor, so an object cannot be deleted through an interface pointer and ends through
 * Release. Enum values and GUIDs are passed across these interfaces as numbers, so they keep their
 * values.
 */
#pragma once
// Imaging subset: the interfaces, pixel formats and result codes that the picture layer
// uses. Objects come from the factory (CoCreateInstance of CLSID_WICImagingFactory, or
// wic::create_imaging_factory in "wic/imaging.h").

#include "com/objidl.h"
#include "com/unknwn.h"

using WICPixelFormatGUID = GUID;
using REFWICPixelFormatGUID = const GUID&;
using WICInProcPointer = BYTE*;

// The fields are signed. resolve_area refuses a negative X, Y, Width or Height and any rect
// reaching past the picture. A zero Width or Height is allowed and copies nothing.
struct WICRect {
    INT X;
    INT Y;
    INT Width;
    INT Height;
};

// The options argument of CreateDecoderFromStream.
enum WICDecodeOptions : DWORD {
    WICDecodeMetadataCacheOnDemand = 0,
    WICDecodeMetadataCacheOnLoad = 1,
};

// The option argument of CreateBitmap and CreateBitmapFromSource.
enum WICBitmapCreateCacheOption : DWORD {
    WICBitmapNoCache = 0,
    WICBitmapCacheOnDemand = 1,
    WICBitmapCacheOnLoad = 2,
};

// The scaler refuses any value above HighQualityCubic with E_INVALIDARG, and resamples every
// accepted value with the same cubic filter.
enum WICBitmapInterpolationMode : DWORD {
    WICBitmapInterpolationModeNearestNeighbor = 0,
    WICBitmapInterpolationModeLinear = 1,
    WICBitmapInterpolationModeCubic = 2,
    WICBitmapInterpolationModeFant = 3,
    WICBitmapInterpolationModeHighQualityCubic = 4,
};

// None and Solid share the value 0, so a switch over this enum can name only one of the two as a
// case.
enum WICBitmapDitherType : DWORD {
    WICBitmapDitherTypeNone = 0,
    WICBitmapDitherTypeSolid = 0,
    WICBitmapDitherTypeOrdered4x4 = 1,
    WICBitmapDitherTypeOrdered8x8 = 2,
    WICBitmapDitherTypeOrdered16x16 = 3,
    WICBitmapDitherTypeSpiral4x4 = 4,
    WICBitmapDitherTypeSpiral8x8 = 5,
    WICBitmapDitherTypeDualSpiral4x4 = 6,
    WICBitmapDitherTypeDualSpiral8x8 = 7,
    WICBitmapDitherTypeErrorDiffusion = 8,
};

enum WICBitmapPaletteType : DWORD {
    WICBitmapPaletteTypeCustom = 0,
    WICBitmapPaletteTypeMedianCut = 1,
    WICBitmapPaletteTypeFixedBW = 2,
    WICBitmapPaletteTypeFixedHalftone8 = 3,
    WICBitmapPaletteTypeFixedHalftone27 = 4,
    WICBitmapPaletteTypeFixedHalftone64 = 5,
    WICBitmapPaletteTypeFixedHalftone125 = 6,
    WICBitmapPaletteTypeFixedHalftone216 = 7,
    // FixedWebPalette shares 7 with FixedHalftone216, so the two cannot both be switch cases.
    WICBitmapPaletteTypeFixedWebPalette = 7,
    WICBitmapPaletteTypeFixedHalftone252 = 8,
    WICBitmapPaletteTypeFixedHalftone256 = 9,
    WICBitmapPaletteTypeFixedGray4 = 10,
    WICBitmapPaletteTypeFixedGray16 = 11,
    WICBitmapPaletteTypeFixedGray256 = 12,
};

// Bit flags combined with OR in Lock's flags; read and write together are 3.
enum WICBitmapLockFlags : DWORD {
    WICBitmapLockRead = 0x1,
    WICBitmapLockWrite = 0x2,
};

// Bit flags that GetComponentType reports; the info for a pixel format reports WICPixelFormat.
enum WICComponentType : DWORD {
    WICDecoder = 0x1,
    WICEncoder = 0x2,
    WICPixelFormatConverter = 0x4,
    WICMetadataReader = 0x8,
    WICMetadataWriter = 0x10,
    WICPixelFormat = 0x20,
};

// Result codes of the imaging layer.
constexpr HRESULT WINCODEC_ERR_WRONGSTATE = std::int32_t(0x88982F04u);
// Every code here has its top bit set, so FAILED(hr) is true for each; the cast turns the unsigned
// literal into a negative HRESULT.
constexpr HRESULT WINCODEC_ERR_VALUEOUTOFRANGE = std::int32_t(0x88982F05u);
constexpr HRESULT WINCODEC_ERR_UNKNOWNIMAGEFORMAT = std::int32_t(0x88982F07u);
constexpr HRESULT WINCODEC_ERR_NOTINITIALIZED = std::int32_t(0x88982F0Cu);
constexpr HRESULT WINCODEC_ERR_ALREADYLOCKED = std::int32_t(0x88982F0Du);
constexpr HRESULT WINCODEC_ERR_COMPONENTNOTFOUND = std::int32_t(0x88982F50u);
// check_limits returns this for a side over 65535 or more than 2^28 pixels; the scaler's
// Initialize and copy_source pass it on.
constexpr HRESULT WINCODEC_ERR_IMAGESIZEOUTOFRANGE = std::int32_t(0x88982F51u);
// The PNG codec returns this for image data it cannot decode or chunks that do not reach IEND
// whole.
constexpr HRESULT WINCODEC_ERR_BADIMAGE = std::int32_t(0x88982F60u);
constexpr HRESULT WINCODEC_ERR_BADHEADER = std::int32_t(0x88982F61u);
constexpr HRESULT WINCODEC_ERR_FRAMEMISSING = std::int32_t(0x88982F62u);
constexpr HRESULT WINCODEC_ERR_STREAMREAD = std::int32_t(0x88982F72u);
constexpr HRESULT WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT = std::int32_t(0x88982F80u);
constexpr HRESULT WINCODEC_ERR_UNSUPPORTEDOPERATION = std::int32_t(0x88982F81u);
// check_target returns this when the buffer is shorter than stride * (Height - 1) plus one row of
// the area.
constexpr HRESULT WINCODEC_ERR_INSUFFICIENTBUFFER = std::int32_t(0x88982F8Cu);

// Class of the factory.
extern const CLSID CLSID_WICImagingFactory; // {CACAF262-9370-4615-A13B-9F5539DA4C0A}

// Container formats of the decoders.
constexpr GUID GUID_ContainerFormatBmp{
    0x0AF1D87E, 0xFCFE, 0x4188, {0xBD, 0xEB, 0xA7, 0x90, 0x64, 0x71, 0xCB, 0xE3}};
// The container format the PNG codec reports.
constexpr GUID GUID_ContainerFormatPng{
    0x1B7CFAF4, 0x713F, 0x473C, {0xBB, 0xCD, 0x61, 0x37, 0x42, 0x5F, 0xAE, 0xAF}};
constexpr GUID GUID_ContainerFormatJpeg{
    0x19E4A5AA, 0x5662, 0x4FC5, {0xA0, 0xC0, 0x17, 0x58, 0x02, 0x8E, 0x10, 0x57}};

// Pixel formats. Byte order within a pixel follows the name (BGR: blue first); 16bppBGR565
// is a little-endian 16-bit word with red in the top 5 bits.
constexpr WICPixelFormatGUID GUID_WICPixelFormatDontCare{
    0x6FDDC324, 0x4E03, 0x4BFE, {0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9, 0x00}};
// The pixel format GUIDs below differ only in their last byte; find_format compares whole GUIDs,
// so a format outside its table is unknown to the layer.
constexpr WICPixelFormatGUID GUID_WICPixelFormat8bppGray{
    0x6FDDC324, 0x4E03, 0x4BFE, {0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9, 0x08}};
constexpr WICPixelFormatGUID GUID_WICPixelFormat16bppBGR565{
    0x6FDDC324, 0x4E03, 0x4BFE, {0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9, 0x0A}};
constexpr WICPixelFormatGUID GUID_WICPixelFormat24bppBGR{
    0x6FDDC324, 0x4E03, 0x4BFE, {0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9, 0x0C}};
constexpr WICPixelFormatGUID GUID_WICPixelFormat24bppRGB{
    0x6FDDC324, 0x4E03, 0x4BFE, {0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9, 0x0D}};
// Four bytes per pixel with an unused fourth byte: its table entry has 32 bits but 3 channels, and
// resample treats the fourth byte as colour, not alpha.
constexpr WICPixelFormatGUID GUID_WICPixelFormat32bppBGR{
    0x6FDDC324, 0x4E03, 0x4BFE, {0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9, 0x0E}};
// The one format that resample resizes with an alpha channel; PNG files with transparency or alpha
// decode to it.
constexpr WICPixelFormatGUID GUID_WICPixelFormat32bppBGRA{
    0x6FDDC324, 0x4E03, 0x4BFE, {0xB1, 0x85, 0x3D, 0x77, 0x76, 0x8D, 0xC9, 0x0F}};

// Interface ids.
constexpr IID IID_IWICImagingFactory{
    0xEC5EC8A9, 0xC395, 0x4314, {0x9C, 0x77, 0x54, 0xD7, 0xA9, 0x35, 0xFF, 0x70}};
constexpr IID IID_IWICBitmapSource{
    0x00000120, 0xA8F2, 0x4877, {0xBA, 0x0A, 0xFD, 0x2B, 0x66, 0x45, 0xFB, 0x94}};
constexpr IID IID_IWICBitmap{
    0x00000121, 0xA8F2, 0x4877, {0xBA, 0x0A, 0xFD, 0x2B, 0x66, 0x45, 0xFB, 0x94}};
constexpr IID IID_IWICBitmapLock{
    0x00000123, 0xA8F2, 0x4877, {0xBA, 0x0A, 0xFD, 0x2B, 0x66, 0x45, 0xFB, 0x94}};
constexpr IID IID_IWICFormatConverter{
    0x00000301, 0xA8F2, 0x4877, {0xBA, 0x0A, 0xFD, 0x2B, 0x66, 0x45, 0xFB, 0x94}};
// The scaler's QueryInterface answers this id, IID_IWICBitmapSource and IID_IUnknown with the same
// object.
constexpr IID IID_IWICBitmapScaler{
    0x00000302, 0xA8F2, 0x4877, {0xBA, 0x0A, 0xFD, 0x2B, 0x66, 0x45, 0xFB, 0x94}};
constexpr IID IID_IWICBitmapDecoder{
    0x9EDDE9E7, 0x8DEE, 0x47EA, {0x99, 0xDF, 0xE6, 0xFA, 0xF2, 0xED, 0x44, 0xBF}};
constexpr IID IID_IWICBitmapFrameDecode{
    0x3B16811B, 0x6A43, 0x4EC9, {0xA8, 0x13, 0x3D, 0x93, 0x0C, 0x13, 0xB9, 0x40}};
constexpr IID IID_IWICComponentInfo{
    0x23BC3F0A, 0x698B, 0x4357, {0x88, 0x6B, 0xF2, 0x4D, 0x50, 0x67, 0x13, 0x34}};
constexpr IID IID_IWICPixelFormatInfo{
    0xE8EDA601, 0x3D48, 0x431A, {0xAB, 0x44, 0x69, 0x05, 0x9B, 0xE8, 0x8B, 0xBE}};

// Palettes are not supported; the type exists for the converter's signature.
struct IWICPalette;

// The base of every picture here: frames, bitmaps, scalers and converters all derive from it, so
// any of them can be the source of a scaler or converter.
struct IWICBitmapSource : IUnknown {
    virtual HRESULT GetSize(UINT* width, UINT* height) = 0;
    virtual HRESULT GetPixelFormat(WICPixelFormatGUID* format) = 0;
    virtual HRESULT GetResolution(double* dpi_x, double* dpi_y) = 0;
    // Copies the area (null: the whole picture) into buffer, rows `stride` bytes apart.
    virtual HRESULT CopyPixels(const WICRect* rect, UINT stride, UINT buffer_size,
                               BYTE* buffer) = 0;

protected:
    ~IWICBitmapSource() = default;
};

// Handed out by IWICBitmap::Lock for the area that call named.
struct IWICBitmapLock : IUnknown {
    virtual HRESULT GetSize(UINT* width, UINT* height) = 0;
    virtual HRESULT GetStride(UINT* stride) = 0;
    virtual HRESULT GetDataPointer(UINT* buffer_size, WICInProcPointer* data) = 0;
    virtual HRESULT GetPixelFormat(WICPixelFormatGUID* format) = 0;

protected:
    ~IWICBitmapLock() = default;
};

struct IWICBitmap : IWICBitmapSource {
    // flags: WICBitmapLockRead and/or WICBitmapLockWrite. Read locks share, a write lock
    // is exclusive; the lock ends with its last Release.
    virtual HRESULT Lock(const WICRect* rect, DWORD flags, IWICBitmapLock** lock) = 0;

protected:
    ~IWICBitmap() = default;
};

// Adds nothing to IWICBitmapSource; it is the type GetFrame hands out.
struct IWICBitmapFrameDecode : IWICBitmapSource {
protected:
    ~IWICBitmapFrameDecode() = default;
};

struct IWICBitmapDecoder : IUnknown {
    virtual HRESULT GetContainerFormat(GUID* format) = 0;
    virtual HRESULT GetFrameCount(UINT* count) = 0;
    virtual HRESULT GetFrame(UINT index, IWICBitmapFrameDecode** frame) = 0;

protected:
    ~IWICBitmapDecoder() = default;
};

// Initialize succeeds at most once. It needs a source other than the scaler itself, non-zero sides
// within check_limits, and a source format in the format table.
struct IWICBitmapScaler : IWICBitmapSource {
    virtual HRESULT Initialize(IWICBitmapSource* source, UINT width, UINT height,
                               WICBitmapInterpolationMode mode) = 0;

protected:
    ~IWICBitmapScaler() = default;
};

struct IWICFormatConverter : IWICBitmapSource {
    // IWICPalette is only declared, so a palette can be passed only as a pointer.
    virtual HRESULT Initialize(IWICBitmapSource* source, REFWICPixelFormatGUID format,
                               WICBitmapDitherType dither, IWICPalette* palette,
                               double alpha_threshold_percent,
                               WICBitmapPaletteType palette_type) = 0;
    virtual HRESULT CanConvert(REFWICPixelFormatGUID from, REFWICPixelFormatGUID to,
                               BOOL* can_convert) = 0;

protected:
    ~IWICFormatConverter() = default;
};

struct IWICComponentInfo : IUnknown {
    virtual HRESULT GetComponentType(WICComponentType* type) = 0;
    virtual HRESULT GetCLSID(CLSID* clsid) = 0;

protected:
    ~IWICComponentInfo() = default;
};

struct IWICPixelFormatInfo : IWICComponentInfo {
    virtual HRESULT GetFormatGUID(GUID* format) = 0;
    virtual HRESULT GetBitsPerPixel(UINT* bits) = 0;
    virtual HRESULT GetChannelCount(UINT* channels) = 0;

protected:
    ~IWICPixelFormatInfo() = default;
};

struct IWICImagingFactory : IUnknown {
    // Picks the decoder by the stream's first bytes; a null vendor means any.
    virtual HRESULT CreateDecoderFromStream(IStream* stream, const GUID* vendor,
                                            WICDecodeOptions options,
                                            IWICBitmapDecoder** decoder) = 0;
    // Component info of a pixel format (WICPixelFormat, with IWICPixelFormatInfo).
    virtual HRESULT CreateComponentInfo(REFCLSID component, IWICComponentInfo** info) = 0;
    virtual HRESULT CreateFormatConverter(IWICFormatConverter** converter) = 0;
    // Until Initialize succeeds, the scaler's GetSize and GetPixelFormat give
    // WINCODEC_ERR_NOTINITIALIZED; they refuse null out-pointers with E_INVALIDARG first.
    virtual HRESULT CreateBitmapScaler(IWICBitmapScaler** scaler) = 0;
    // A zero-filled bitmap.
    virtual HRESULT CreateBitmap(UINT width, UINT height, REFWICPixelFormatGUID format,
                                 WICBitmapCreateCacheOption option, IWICBitmap** bitmap) = 0;
    virtual HRESULT CreateBitmapFromSource(IWICBitmapSource* source,
                                           WICBitmapCreateCacheOption option,
                                           IWICBitmap** bitmap) = 0;

protected:
    ~IWICImagingFactory() = default;
};
